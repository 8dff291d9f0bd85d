// CGdiObject: owns one GDI object handle and deletes it when destroyed; the base of CBitmap,
// CBrush, CFont, CPalette and CRgn.
#pragma once

#include "win32/gdi.h"

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    // A temporary wrapper for a handle nobody here owns (see DeleteTempMap).
    static CGdiObject* FromHandle(HGDIOBJ handle);
    // Frees every temporary wrapper made on this thread (device contexts included).
    static void DeleteTempMap();

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Forgets the handle and deletes the object; FALSE when there was none or the system
    // refused (an object still selected into a device context stays alive).
    BOOL DeleteObject();
    BOOL CreateStockObject(int which);
    int GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }
    UINT GetObjectType() const { return UINT(::GetObjectType(m_hObject)); }
};
