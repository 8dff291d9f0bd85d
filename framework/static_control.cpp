/*
 * Defines the run-time class record of CStatic, with CWnd as base.
 */
#include "framework/static_control.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
