/* Address segment list handed between the firmware package codec plug-in and
   the runtime. Fixed packed layout, little-endian, no gaps; both sides read it,
   so nothing here may change. Valid C and C++ (C++ sees it in surpio::shared).

   TAppSegments: offset 0 Count (u32), offset 4 Segments (pointer to Count
   records).
   TAppSegment (20 bytes): offset 0 Address (u32), 4 Length (u32),
   8 Reserved (u32, written as 0), 12 Data (pointer to Length bytes).

   The owner of a list frees it. A list that AppSegmentsFree
   (app_segment_list.h) releases has its array and each data block from
   malloc; the codec keeps the list it decodes in storage of its own. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace surpio::shared {
#endif

#pragma pack(push, 1)
typedef struct TAppSegment {
  uint32_t Address;  /* target address of the first byte */
  uint32_t Length;   /* number of data bytes */
  uint32_t Reserved; /* always 0 */
  uint8_t* Data;     /* Length bytes */
} TAppSegment;

typedef struct TAppSegments {
  uint32_t Count;        /* number of records in Segments */
  TAppSegment* Segments; /* null or an array of Count records */
} TAppSegments;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(void*) == 8, "the segment records assume 64-bit pointers");
static_assert(sizeof(TAppSegment) == 20);
static_assert(offsetof(TAppSegment, Address) == 0);
static_assert(offsetof(TAppSegment, Length) == 4);
static_assert(offsetof(TAppSegment, Reserved) == 8);
static_assert(offsetof(TAppSegment, Data) == 12);
static_assert(sizeof(TAppSegments) == 12);
static_assert(offsetof(TAppSegments, Count) == 0);
static_assert(offsetof(TAppSegments, Segments) == 4);
}  // namespace surpio::shared
#else
_Static_assert(sizeof(void*) == 8, "the segment records assume 64-bit pointers");
_Static_assert(sizeof(TAppSegment) == 20, "TAppSegment layout");
_Static_assert(offsetof(TAppSegment, Data) == 12, "TAppSegment layout");
_Static_assert(sizeof(TAppSegments) == 12, "TAppSegments layout");
_Static_assert(offsetof(TAppSegments, Segments) == 4, "TAppSegments layout");
#endif
