/* Target integer types of the firmware model (32-bit target). */
#ifndef TYPES_H
#define TYPES_H

typedef signed char int8;
typedef unsigned char uint8;
typedef short int16;
typedef unsigned short uint16;
typedef int int32;
typedef unsigned int uint32;
typedef long long int64;

/* Date and time in 32 bits: bits 26..31 year - 2000, 22..25 month - 1,
   17..21 day - 1, 12..16 hour, 6..11 minute, 0..5 second. */
typedef uint32 TPackedDate;

#define PACKED_DATE(year, month, day, hour, minute, second)                            \
  ((TPackedDate)((((uint32)(year) - 2000u) << 26) | (((uint32)(month) - 1u) << 22) |   \
                 (((uint32)(day) - 1u) << 17) | ((uint32)(hour) << 12) |               \
                 ((uint32)(minute) << 6) | (uint32)(second)))

#endif
