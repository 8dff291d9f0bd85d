/*
 * Gives the shared progress record its storage, with numbers and flags at zero.
 */
#include "update/progress.h"

UpdateProgress g_UpdateProgress;
