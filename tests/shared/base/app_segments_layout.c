/* Compiled as C: the segment records must stay usable from a C interface. */
#include "shared/base/app_segments.h"

size_t SurpioAppSegmentSizeFromC(void) { return sizeof(TAppSegment); }
size_t SurpioAppSegmentDataOffsetFromC(void) { return offsetof(TAppSegment, Data); }
size_t SurpioAppSegmentsArrayOffsetFromC(void) { return offsetof(TAppSegments, Segments); }
