#include "process/command_line.h"
#include "text/cp1250.h"
#include "win32/command_line.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The process's arguments as the kernel keeps them, in the code page, joined by the Windows
// quoting rule.
std::string read_command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        arguments.push_back(plat::text::cp1250_from_utf8(raw.substr(start, end - start)));
        start = end + 1;
    }
    return plat::process::join_command_line(arguments);
}

} // namespace

LPSTR GetCommandLineA() {
    static std::string line = read_command_line();
    return line.data();
}
