/* Target integer types of the fixture firmware. */
#ifndef TYPES_H
#define TYPES_H

typedef signed char int8;
typedef unsigned char uint8;
typedef short int16;
typedef unsigned short uint16;
typedef int int32;
typedef unsigned int uint32;
typedef long long int64;
typedef unsigned long long uint64;

/* A chain of typedefs that ends in a base type. */
typedef uint32 TCounter;
typedef TCounter TEnergy;

#endif
