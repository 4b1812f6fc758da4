/* The manifest is plain C as well: a C host builds its own table from it. */
#include "shared/qv_api/qv_exports.h"

#define SURPIO_C_NAME(name, params) #name,
static const char* const kNames[] = {SURPIO_QV_EXPORTS(SURPIO_C_NAME)};
#undef SURPIO_C_NAME

/* A function type per export must form in C too. */
#define SURPIO_C_TYPE(name, params) typedef bool (*name##Fn) params;
SURPIO_QV_EXPORTS(SURPIO_C_TYPE)
#undef SURPIO_C_TYPE

int SurpioQvCExportCount(void) { return (int)(sizeof kNames / sizeof kNames[0]); }

const char* SurpioQvCExportName(int index) { return kNames[index]; }

/* The tag as C sees it. */
const char* SurpioQvCInterfaceTag(void) { return SURPIO_QV_INTERFACE_TAG; }
