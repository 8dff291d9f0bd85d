// Objects that take commands through a message map: windows and the application.
#pragma once

#include "framework/message_map.h"
#include "framework/object.h"

class CCmdTarget : public CObject {
public:
    // Looks for an entry for the command (WM_COMMAND with this id and notification code)
    // and calls it; FALSE when no entry takes it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Finds and calls the entry for a message; FALSE when no entry takes it.
    BOOL DispatchToMap(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
};
