// Security attributes: the layer accepts them where the system passes them and applies none
// (files get the process's usual permissions).
#pragma once

#include "win32/base.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
