#pragma once
// Run-time class records and the base of every object an archive stores.
// Archives write the record's name and schema in front of each new class and
// create objects on loading only from classes registered for it.
#include <cstdint>
#include <string_view>

namespace fw {

class CArchive;
class CObject;

// Set in a schema: the archive accepts any stored schema for the class and
// hands the stored one to Serialize through GetObjectSchema.
constexpr uint32_t VERSIONABLE_SCHEMA = 0x80000000u;
// The schema of a class that is not stored in archives.
constexpr uint32_t kNoSchema = 0xFFFFu;

struct CRuntimeClass {
    const char* m_lpszClassName;
    uint32_t m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // Null for a class without creation function.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    bool IsSerializable() const { return (m_wSchema & ~VERSIONABLE_SCHEMA) != kNoSchema; }
    bool IsVersionable() const { return (m_wSchema & VERSIONABLE_SCHEMA) != 0; }
    uint16_t GetStoredSchema() const { return static_cast<uint16_t>(m_wSchema & 0xFFFFu); }

    // A registered creatable class of that name, or null.
    static const CRuntimeClass* FromName(std::string_view name);
};

// Makes a class creatable by archives. Only classes with a creation function
// and a schema are taken; a second class of a taken name is refused (false).
bool RegisterSerialClass(const CRuntimeClass* cls);

class CObject {
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    // A loading archive holds each object it creates (ArchiveAddRef) until it
    // is closed (ArchiveRelease), or ends the hold at once with ArchiveAbandon
    // when the object's own Serialize failed. Reference-counted classes map
    // the hold to their count (FW_ARCHIVE_REFCOUNTED), so objects nobody took
    // over are freed. Plain objects belong to whoever ReadObject handed them
    // to; an abandoned one reached nobody and deletes itself.
    virtual void ArchiveAddRef() {}
    virtual void ArchiveRelease() {}
    virtual void ArchiveAbandon() { delete this; }

    bool IsKindOf(const CRuntimeClass* cls) const;
    bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

    static const CRuntimeClass classCObject;
    static constexpr const CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

} // namespace fw

// Inside the body of a class that also derives from util::RefBase.
#define FW_ARCHIVE_REFCOUNTED()                                                                                        \
    void ArchiveAddRef() override                                                                                      \
    {                                                                                                                  \
        AddRef();                                                                                                      \
    }                                                                                                                  \
    void ArchiveRelease() override                                                                                     \
    {                                                                                                                  \
        Release();                                                                                                     \
    }                                                                                                                  \
    void ArchiveAbandon() override                                                                                     \
    {                                                                                                                  \
        Release();                                                                                                     \
    }

// Inside the class body.
#define FW_DECLARE_DYNAMIC(cls)                                                                                        \
public:                                                                                                                \
    static const ::fw::CRuntimeClass class##cls;                                                                       \
    static constexpr const ::fw::CRuntimeClass* GetThisClass()                                                         \
    {                                                                                                                  \
        return &class##cls;                                                                                            \
    }                                                                                                                  \
    const ::fw::CRuntimeClass* GetRuntimeClass() const override                                                        \
    {                                                                                                                  \
        return &class##cls;                                                                                            \
    }

#define FW_DECLARE_SERIAL(cls)                                                                                         \
    FW_DECLARE_DYNAMIC(cls)                                                                                            \
    static ::fw::CObject* CreateObject();

// In the source file, in the class's namespace. The stored name is the class
// name without namespace.
#define FW_IMPLEMENT_DYNAMIC(cls, base)                                                                                \
    const ::fw::CRuntimeClass cls::class##cls {                                                                        \
#cls, ::fw::kNoSchema, nullptr, base::GetThisClass()                                                           \
    };

// A stored class that is never created by itself (an abstract base).
#define FW_IMPLEMENT_SERIAL_ABSTRACT(cls, base, schema)                                                                \
    const ::fw::CRuntimeClass cls::class##cls {                                                                        \
#cls, (schema), nullptr, base::GetThisClass()                                                                  \
    };

#define FW_IMPLEMENT_SERIAL(cls, base, schema)                                                                         \
    ::fw::CObject* cls::CreateObject()                                                                                 \
    {                                                                                                                  \
        return new cls;                                                                                                \
    }                                                                                                                  \
    const ::fw::CRuntimeClass cls::class##cls {                                                                        \
#cls, (schema), &cls::CreateObject, base::GetThisClass()                                                       \
    };                                                                                                                 \
    [[maybe_unused]] static const bool fwRegistered##cls = ::fw::RegisterSerialClass(&cls::class##cls);
