// The framework's object model: every framework object derives from CObject, and a class
// that declares itself dynamic carries a CRuntimeClass record, so that code can ask an
// object for its class, test it against a base, and create objects from a record.
#pragma once

#include <new>

#include "platform/win32/types.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;  // null only for CObject
    CObject* (*m_pfnCreateObject)();    // null when the class cannot be created from its record

    // A new object of the class from the ordinary heap; null if the class is not creatable
    // or memory is short.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// In the class body; leaves the access at public.
#define DECLARE_DYNAMIC(class_name)               \
public:                                           \
    static const CRuntimeClass class##class_name; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// In one source file, at namespace scope.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, pfnNew)                                        \
    const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                         RUNTIME_CLASS(base_class_name), pfnNew};           \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                \
    {                                                                                                       \
        return RUNTIME_CLASS(class_name);                                                                   \
    }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject* class_name::CreateObject()                  \
    {                                                    \
        return new (std::nothrow) class_name;            \
    }                                                    \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)
