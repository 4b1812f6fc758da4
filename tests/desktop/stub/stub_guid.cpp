// GetLibGUID of one stub variant; SURPIO_STUB_TAG is the text it answers.
#include "shared/qv_api/qv_exports.h"

extern "C" SURPIO_EXPORT const char* GetLibGUID(void) noexcept { return SURPIO_STUB_TAG; }
