/*
 * Routes messages and commands to handlers through tables chained from the most derived class to
 * the base. The first handler that returns TRUE ends the search.
 */
#include "framework/cmd_target.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The null pfn ends the entry loop, and the null base below ends the chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::DispatchToMap(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    const bool command = message == WM_COMMAND;
    const UINT id = LOWORD(wparam);
    const UINT code = HIWORD(wparam);
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (command) {
                // Commands need the exact notification code and an id within nID to nLastID.
                if (e->nMessage != WM_COMMAND || e->nCode != code || id < e->nID || id > e->nLastID)
                    continue;
            } else if (message < e->nMessage || message > e->nLastID || e->nMessage == WM_COMMAND) {
                continue;
            }
            // A handler returning FALSE lets later entries and base maps try.
            if (e->pfn(this, wparam, lparam, result)) return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
    LRESULT ignored = 0;
    // Packs id and code as WM_COMMAND does, so DispatchToMap can split them again.
    return DispatchToMap(WM_COMMAND, MAKELONG(WORD(nID), WORD(nCode)), 0, &ignored);
}
