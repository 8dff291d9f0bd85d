/*
 * Keeps, releases and deletes the single handle of a GDI object.
 */
#include "framework/gdi_object.h"

#include "framework/temporary_map.h"

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    return afx::TemporaryMap::get<CGdiObject>(handle);
}

void CGdiObject::DeleteTempMap() {
    afx::TemporaryMap::clear();
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach clears the field first, so even after a refused delete the destructor does not try
    // this handle again.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int which) {
    return Attach(::GetStockObject(which));
}
