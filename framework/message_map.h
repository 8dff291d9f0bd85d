// Message maps: tables that route window messages and commands to handlers named after them.
//
// A class lists its entries between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP; the search runs
// through the class's table, then its base class's, and a message nobody handles goes on to
// the window's default processing. Each entry holds a small function that unpacks the
// message's parameters and calls the named member of the class that wrote the entry, so a
// handler named with its class (ON_COMMAND(IDCANCEL, CDialog::OnCancel)) is called as that
// class's own, not as an override.
#pragma once

#include "win32/user.h"

class CCmdTarget;

// Marks a member as a message handler; it means nothing to the compiler.
#define afx_msg

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // the message; WM_COMMAND for commands
    UINT nCode;    // command entries: the notification code
    UINT nID;      // command entries: the first control id
    UINT nLastID;  // command entries: the last control id; message entries: the last message
    // Handles the message; false lets the search go on.
    BOOL (*pfn)(CCmdTarget* target, WPARAM wparam, LPARAM lparam, LRESULT* result);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;                                              \
                                                                                                   \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// The handler call of one entry: `target` is the window as the class that wrote the entry.
#define AFX_MSG_THUNK(body)                                                                        \
    [](CCmdTarget* afx_target, [[maybe_unused]] WPARAM wParam, [[maybe_unused]] LPARAM lParam,     \
       LRESULT* afx_result) -> BOOL {                                                              \
        [[maybe_unused]] ThisClass* target = static_cast<ThisClass*>(afx_target);                  \
        body;                                                                                      \
        return TRUE;                                                                               \
    }

#define AFX_MSG_ENTRY(message, body) {message, 0, 0, message, AFX_MSG_THUNK(body)},

// Commands: WM_COMMAND from a menu, an accelerator or a control (BN_CLICKED is 0).
#define ON_COMMAND(id, memberFxn)                                                                  \
    {                                                                                              \
        WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id),                               \
            AFX_MSG_THUNK(*afx_result = 0; target->memberFxn())                                    \
    }                                                                                              \
    ,
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)
#define ON_CONTROL(code, id, memberFxn)                                                            \
    {                                                                                              \
        WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),         \
            AFX_MSG_THUNK(*afx_result = 0; target->memberFxn())                                    \
    }                                                                                              \
    ,
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn)

// Window messages, each to the handler of its name.
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, *afx_result = 0; target->OnPaint())
#define ON_WM_ERASEBKGND()                                                                         \
    AFX_MSG_ENTRY(WM_ERASEBKGND, *afx_result = target->OnEraseBkgnd(                               \
                                     CDC::FromHandle(reinterpret_cast<HDC>(wParam))))
// All seven control-colour messages; the handler gets the CTLCOLOR_ kind.
#define ON_WM_CTLCOLOR()                                                                           \
    {WM_CTLCOLORMSGBOX, 0, 0, WM_CTLCOLORSTATIC,                                                   \
     AFX_MSG_THUNK(*afx_result = reinterpret_cast<LRESULT>(target->OnCtlColor(                     \
                       CDC::FromHandle(reinterpret_cast<HDC>(wParam)),                             \
                       CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),                           \
                       CWnd::GetCurrentMessage()->message - WM_CTLCOLORMSGBOX)))},
#define ON_WM_QUERYNEWPALETTE()                                                                    \
    AFX_MSG_ENTRY(WM_QUERYNEWPALETTE, *afx_result = target->OnQueryNewPalette())
#define ON_WM_PALETTECHANGED()                                                                     \
    AFX_MSG_ENTRY(WM_PALETTECHANGED, *afx_result = 0;                                              \
                  target->OnPaletteChanged(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_SHOWWINDOW()                                                                         \
    AFX_MSG_ENTRY(WM_SHOWWINDOW, *afx_result = 0;                                                  \
                  target->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)))
#define ON_WM_ACTIVATE()                                                                           \
    AFX_MSG_ENTRY(WM_ACTIVATE, *afx_result = 0; target->OnActivate(                                \
        LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),                          \
        static_cast<BOOL>(HIWORD(wParam))))
#define ON_WM_QUERYDRAGICON()                                                                      \
    AFX_MSG_ENTRY(WM_QUERYDRAGICON,                                                                \
                  *afx_result = reinterpret_cast<LRESULT>(target->OnQueryDragIcon()))
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, *afx_result = 0; target->OnTimer(wParam))
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, *afx_result = 0; target->OnDestroy())
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, *afx_result = 0; target->OnClose())
#define ON_WM_SYSCOMMAND()                                                                         \
    AFX_MSG_ENTRY(WM_SYSCOMMAND, *afx_result = 0;                                                  \
                  target->OnSysCommand(static_cast<UINT>(wParam), lParam))
