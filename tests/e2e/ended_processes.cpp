#include "tests/e2e/ended_processes.h"

#include <chrono>
#include <sys/wait.h>

namespace tlg::test {

void EndedProcesses::Add(const ProcessStatus& status, pid_t pid, long peakKb) {
    if (status.forkedOnly) return;
    EndedProcess ended{pid, status.name, -1, 0, peakKb};
    if (WIFEXITED(status.waitStatus))
        ended.exitStatus = WEXITSTATUS(status.waitStatus);
    else if (WIFSIGNALED(status.waitStatus))
        ended.signal = WTERMSIG(status.waitStatus);
    const std::lock_guard lock(m_mutex);
    if (m_seen.emplace(pid, status.startTime).second) m_ended.push_back(ended);
}

void EndedProcesses::MarkChainEnded() {
    {
        const std::lock_guard lock(m_mutex);
        m_chainEnded = true;
    }
    m_changed.notify_all();
}

bool EndedProcesses::WaitChainEnded(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_chainEnded; });
}

std::vector<EndedProcess> EndedProcesses::List() const {
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

} // namespace tlg::test
