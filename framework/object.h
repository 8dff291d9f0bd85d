// The root of the framework's classes, and run-time class information for type tests.
#pragma once

#include "win32/base.h"

// Gives each class that opts in a static record linked to its base's record, so a type test can
// follow pointers from class to class. DECLARE_DYNAMIC in the class needs a matching
// IMPLEMENT_DYNAMIC in one source file. The virtual GetRuntimeClass yields the record of the most
// derived class that declared itself.
class CObject;

// One per class that declares itself dynamic: its name and its base, for IsKindOf.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;

    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* target) const;

    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members that follow it need their own specifier.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

// The record holds only addresses, so it needs no start-up code.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    const CRuntimeClass class_name::class##class_name = {#class_name,                              \
                                                         RUNTIME_CLASS(base_class_name)};          \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }
