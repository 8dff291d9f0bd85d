#include "tests/e2e/process_status.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace tlg::test {
namespace {

// Fields are numbered as proc(5) numbers them; the name is field 2.
constexpr std::size_t kFirstAfterName = 3;
constexpr std::size_t kState = 3;
constexpr std::size_t kParent = 4;
constexpr std::size_t kGroup = 5;
constexpr std::size_t kFlags = 9;
constexpr std::size_t kStartTime = 22;
constexpr std::size_t kExitSignal = 38;
constexpr std::size_t kExitCode = 52;
// The kernel's PF_FORKNOEXEC, cleared by exec.
constexpr unsigned long kForkedWithoutExec = 0x40;

} // namespace

std::optional<ProcessStatus> ReadProcessStatus(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    // One line. getline turns the read error of a process that has just gone (ESRCH) into a
    // failed stream, where reading the buffer directly would throw it.
    std::string text;
    std::getline(in, text);
    // "pid (name) state ppid ...": the name may hold blanks and ")".
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    std::istringstream rest(text.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;)
        fields.push_back(field);
    if (fields.size() + kFirstAfterName <= kExitCode) return std::nullopt;
    const auto field = [&](std::size_t number) { return fields[number - kFirstAfterName]; };
    ProcessStatus status;
    status.name = text.substr(open + 1, close - open - 1);
    status.state = field(kState)[0];
    status.parent = static_cast<pid_t>(std::stol(field(kParent)));
    status.group = static_cast<pid_t>(std::stol(field(kGroup)));
    status.forkedOnly = (std::stoul(field(kFlags)) & kForkedWithoutExec) != 0;
    status.startTime = std::stoull(field(kStartTime));
    status.exitSignal = std::stoi(field(kExitSignal));
    status.waitStatus = std::stoi(field(kExitCode));
    return status;
}

} // namespace tlg::test
