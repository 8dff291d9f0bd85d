// Says "started", then prints the program's module path once a line arrives on stdin, so a
// test can replace the program's file in between.
#include "win32/environment.h"

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    std::puts("started");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    char path[2048];
    if (GetModuleFileNameA(nullptr, path, sizeof path) == 0) return 1;
    std::puts(path);
    return 0;
}
