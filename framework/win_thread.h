// Worker threads: started suspended or at once, deleting their object when they end.
#pragma once

#include "framework/cmd_target.h"

#include <condition_variable>
#include <mutex>

using AFX_THREADPROC = UINT (*)(LPVOID);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr int THREAD_PRIORITY_NORMAL = 0;

class CWinThread : public CCmdTarget {
public:
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);

    // Lets a suspended thread run; the suspend count before the call.
    DWORD ResumeThread();

    BOOL m_bAutoDelete = TRUE; // the object deletes itself when the thread ends
    DWORD m_nThreadID = 0;

    // Starts the system thread (suspended when asked); FALSE when it could not be made.
    BOOL CreateThread(DWORD dwCreateFlags);

private:
    void Run();

    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;
    std::mutex m_mutex;
    std::condition_variable m_resumed;
    DWORD m_nSuspendCount = 0;
};

// Creates a worker thread running pfnThreadProc(pParam). The priority and stack size are
// taken as given (the system's defaults); CREATE_SUSPENDED leaves it waiting for
// ResumeThread. Null when the thread could not be created.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, const void* lpSecurityAttrs = nullptr);
