/*
 * Supplies the version text as a literal that callers need not free.
 */
#include "host/constants.h"

const char* getVersionText() { return "8.1.5 (12085)"; }
