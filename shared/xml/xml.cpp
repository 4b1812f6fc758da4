#include "shared/xml/xml.h"
