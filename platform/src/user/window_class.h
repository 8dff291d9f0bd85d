// Window classes: the registered ones and the system's built-in controls.
#pragma once

#include "win32/user.h"

#include <string>

namespace plat::user {

class WindowClass {
public:
    std::string name;
    WNDPROC proc = nullptr;
    int window_extra = 0; // bytes
    void* background = nullptr;
};

// Looks a class up by name without regard to case; the built-in classes are always there.
const WindowClass* find_window_class(const std::string& name);
bool register_window_class(const WindowClass& window_class);

// The window procedures of the built-in classes.
LRESULT CALLBACK button_procedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK static_procedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK edit_procedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK progress_procedure(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK dialog_procedure(HWND, UINT, WPARAM, LPARAM);

} // namespace plat::user
