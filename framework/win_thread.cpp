/*
 * Runs a function on a detached thread that first waits until the suspend count is zero. The mutex
 * guards the count between that wait and ResumeThread.
 */
#include "framework/win_thread.h"

#include "win32/user.h"

#include <system_error>
#include <thread>

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags) {
    // Set before the thread exists, so it needs no lock.
    m_nSuspendCount = (dwCreateFlags & CREATE_SUSPENDED) ? 1 : 0;
    try {
        std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
        return FALSE;
    }
    return TRUE;
}

DWORD CWinThread::ResumeThread() {
    std::lock_guard lock(m_mutex);
    const DWORD before = m_nSuspendCount;
    if (m_nSuspendCount > 0) --m_nSuspendCount;
    if (m_nSuspendCount == 0) m_resumed.notify_all();
    return before;
}

void CWinThread::Run() {
    {
        std::unique_lock lock(m_mutex);
        m_nThreadID = GetCurrentThreadId();
        // The predicate covers a resume that came before the wait, and spurious wake-ups.
        m_resumed.wait(lock, [this] { return m_nSuspendCount == 0; });
    }
    m_pfnThreadProc(m_pThreadParams);
    bool auto_delete;
    {
        std::lock_guard lock(m_mutex);
        // Copied out so that the lock is released before delete destroys the mutex.
        auto_delete = m_bAutoDelete;
    }
    if (auto_delete) delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT,
                           DWORD dwCreateFlags, const void*) {
    auto* thread = new CWinThread(pfnThreadProc, pParam);
    if (!thread->CreateThread(dwCreateFlags)) {
        // No thread ran, so nothing else would delete the object.
        delete thread;
        return nullptr;
    }
    return thread;
}
