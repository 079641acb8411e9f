/*
 * Defines the one process-wide instance of each of the two structs that the header declares
 * extern.
 */
#include "SessionParams.h"

TConPrm ConPrm;
TAppPrm AppPrm;
