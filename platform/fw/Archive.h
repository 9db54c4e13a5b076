#pragma once
// The persistent-object archive drawings and tagged records are stored in.
// Byte layout (little-endian throughout):
//  - objects: a new class is the tag 0xFFFF, the 16-bit schema, the 16-bit
//    name length and the 8-bit name, then the object; a known class is
//    0x8000 | class index; an object written before is its 16-bit index; null
//    is 0. Indices above 0x7FFE are the tag 0x7FFF and a 32-bit index (classes
//    0x80000000 | index). Classes and objects share one counter from 1.
//  - strings: 8-bit text is a length prefix (1 byte; 0xFF then 16 bits; 0xFFFF
//    then 32 bits) and Windows-1252 bytes; wide text is 0xFF, the word 0xFFFE
//    and the same prefix counting UTF-16LE units.
// Loading checks every length against the bytes that remain, refuses indices
// beyond the map or of the wrong kind, and creates only registered classes.
#include "platform/fw/File.h"
#include "platform/fw/FwException.h"
#include "platform/fw/Object.h"
#include "platform/fw/PointerIndexMap.h"
#include "platform/util/RecentItems.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace fw {

class CArchive {
public:
    enum Mode : unsigned { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* file, unsigned mode, uint32_t bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Without Close: a storing archive writes its buffer unless it was opened
    // with bNoFlushOnDelete; errors are not reported.
    ~CArchive();

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_file; }
    const std::wstring& GetFileName() const { return m_fileName; }

    // Storing: writes the buffer to the file. Loading: moves the file back by
    // the bytes fetched but not consumed, so it stands behind the archive's
    // last byte. Then lets go of the objects the archive created.
    void Close();
    // Ends without writing and without moving the file.
    void Abort();
    void Flush();

    // Raw bytes. Read returns the bytes there were.
    void Write(const void* data, uint32_t count);
    uint32_t Read(void* data, uint32_t count);
    // The bytes a loading archive can still deliver.
    uint64_t BytesRemaining() const;
    // Whether a loading archive can still deliver `count` bytes; its buffer
    // answers most questions without asking the file.
    bool CanRead(uint64_t count) const
    {
        return m_loading && (count <= m_bufEnd - m_bufPos || count <= BytesRemaining());
    }

    CArchive& operator<<(bool v)
    {
        PutLE<uint8_t>(v ? 1 : 0);
        return *this;
    }
    CArchive& operator<<(char v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(signed char v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(unsigned char v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(int16_t v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(uint16_t v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(int32_t v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(uint32_t v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(int64_t v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(uint64_t v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(float v)
    {
        PutLE(v);
        return *this;
    }
    CArchive& operator<<(double v)
    {
        PutLE(v);
        return *this;
    }
    // One UTF-16 unit.
    CArchive& operator<<(wchar_t v)
    {
        PutLE(static_cast<uint16_t>(v));
        return *this;
    }
    // Wide form.
    CArchive& operator<<(const std::wstring& s);
    // 8-bit form, bytes as given (Windows-1252 text).
    CArchive& operator<<(const std::string& s);
    // Text pointers are strings, not flags.
    CArchive& operator<<(const wchar_t* s) { return *this << std::wstring(s ? s : L""); }
    CArchive& operator<<(const char* s) { return *this << std::string(s ? s : ""); }
    CArchive& operator<<(const CObject* obj)
    {
        WriteObject(obj);
        return *this;
    }

    CArchive& operator>>(bool& v)
    {
        v = GetLE<uint8_t>() != 0;
        return *this;
    }
    CArchive& operator>>(char& v)
    {
        v = GetLE<char>();
        return *this;
    }
    CArchive& operator>>(signed char& v)
    {
        v = GetLE<signed char>();
        return *this;
    }
    CArchive& operator>>(unsigned char& v)
    {
        v = GetLE<unsigned char>();
        return *this;
    }
    CArchive& operator>>(int16_t& v)
    {
        v = GetLE<int16_t>();
        return *this;
    }
    CArchive& operator>>(uint16_t& v)
    {
        v = GetLE<uint16_t>();
        return *this;
    }
    CArchive& operator>>(int32_t& v)
    {
        v = GetLE<int32_t>();
        return *this;
    }
    CArchive& operator>>(uint32_t& v)
    {
        v = GetLE<uint32_t>();
        return *this;
    }
    CArchive& operator>>(int64_t& v)
    {
        v = GetLE<int64_t>();
        return *this;
    }
    CArchive& operator>>(uint64_t& v)
    {
        v = GetLE<uint64_t>();
        return *this;
    }
    CArchive& operator>>(float& v)
    {
        v = GetLE<float>();
        CheckFinite(v);
        return *this;
    }
    CArchive& operator>>(double& v)
    {
        v = GetLE<double>();
        CheckFinite(v);
        return *this;
    }
    CArchive& operator>>(wchar_t& v)
    {
        v = static_cast<wchar_t>(GetLE<uint16_t>());
        return *this;
    }
    // Both string forms are accepted.
    CArchive& operator>>(std::wstring& s);
    // `count` numbers in a row, as that many operator>> calls read them.
    template <class T>
    void ReadValues(T* values, size_t count)
    {
        static_assert(std::is_arithmetic_v<T>);
        const size_t bytes = count * sizeof(T);
        if (m_loading && m_bufEnd - m_bufPos >= bytes) {
            if (bytes) std::memcpy(values, m_buffer.data() + m_bufPos, bytes);
            m_bufPos += bytes;
        } else {
            ReadRaw(values, bytes);
        }
        if constexpr (std::endian::native == std::endian::big)
            for (size_t i = 0; i < count; ++i) {
                auto* b = reinterpret_cast<unsigned char*>(values + i);
                std::reverse(b, b + sizeof(T));
            }
        if constexpr (std::is_floating_point_v<T>)
            if (m_refuseNonFinite)
                for (size_t i = 0; i < count; ++i) CheckFinite(values[i]);
    }
    CArchive& operator>>(std::string& s);

    // Writes the object with its class the first time, a back-reference later.
    void WriteObject(const CObject* obj);
    // The same bytes as WriteObject for an object that nothing written later
    // refers to (an entity of its block's list): it takes its number but is
    // not remembered, so a large drawing keeps no map of its entities.
    void WriteOwnedObject(const CObject* obj);
    // An object of `requested` or a class derived from it (any class when
    // null); null for a stored null. The archive holds what it creates until
    // it is closed (CObject::ArchiveAddRef).
    CObject* ReadObject(const CRuntimeClass* requested);
    template <class T>
    T* ReadObjectOf()
    {
        const CRuntimeClass* requested = T::GetThisClass();
        CObject* obj = nullptr;
        if (!ReadChecked(requested, false, obj)) obj = ReadObject(requested);
        return CastRead<T>(obj, false);
    }

    // The counterpart of WriteOwnedObject: the object takes its number, but
    // the archive keeps no hold on it and refuses a later reference to it, so
    // that a large drawing costs no map of its entities. The caller takes
    // over the hold the archive made (ArchiveAddRef) and ends it with
    // ArchiveRelease once it keeps the object itself.
    CObject* ReadOwnedObject(const CRuntimeClass* requested);
    template <class T>
    T* ReadOwnedObjectOf()
    {
        const CRuntimeClass* requested = T::GetThisClass();
        CObject* obj = nullptr;
        if (!ReadChecked(requested, true, obj)) obj = ReadOwnedObject(requested);
        return CastRead<T>(obj, true);
    }

    // Whether a class of `base` or derived from it has been read.
    bool HasReadClassOf(const CRuntimeClass* base) const;
    // Calls f(CObject*) for every object the archive holds, in the order
    // they were read: all it created but the owned ones.
    template <class F>
    void ForEachHeldObject(F&& f) const
    {
        for (const LoadEntry& entry : m_loadEntries)
            if (entry.obj) f(entry.obj);
    }

    // A loading archive that refuses reals that are not finite fails on the
    // first one (genericException): a drawing keeps no NaN or infinite geometry.
    void RefuseNonFinite(bool refuse) { m_refuseNonFinite = refuse; }

    // The stored schema of the object being loaded, once; then 0xFFFFFFFF.
    uint32_t GetObjectSchema();

    [[noreturn]] void Fail(int cause) const;

private:
    struct LoadEntry {
        const CRuntimeClass* cls = nullptr; // the class, or the object's class
        CObject* obj = nullptr;             // set for an object entry
        uint32_t schema = 0;
        bool isClass = false;
    };
    // The place in m_loadEntries of a number taken by an owned object.
    static constexpr uint32_t kOwnedNumber = 0xFFFFFFFFu;

    template <class T>
    T* CastRead(CObject* obj, bool owned)
    {
        if (!obj) return nullptr;
        // The step from CObject to T is the same for every object of one
        // class: the archive keeps the last few, and a drawing of a million
        // lines walks the type tree a few times instead of millions.
        const std::type_info* target = &typeid(T);
        const std::type_info* from = &typeid(*obj);
        if (const CastStep* step =
                m_casts.Find([&](const CastStep& s) { return s.from == from && s.target == target; }))
            return reinterpret_cast<T*>(reinterpret_cast<char*>(obj) + step->offset);
        T* typed = dynamic_cast<T*>(obj);
        if (!typed) {
            // Nobody holds an owned object but the hold handed over with it.
            if (owned) obj->ArchiveAbandon();
            Fail(ArchiveException::badClass);
        }
        m_casts.Add({target, from, reinterpret_cast<char*>(typed) - reinterpret_cast<char*>(obj)});
        return typed;
    }
    // The short way for a tag checked before: the class tag read last makes
    // a new object of its class, and an object number found valid for the
    // class asked for gives its object again. A drawing's entities name the
    // same class, layer and linetype a million times. False, with nothing
    // read, for any other tag.
    bool ReadChecked(const CRuntimeClass* requested, bool owned, CObject*& obj)
    {
        if (!m_loading || m_bufEnd - m_bufPos < sizeof(uint16_t)) return false;
        unsigned char bytes[sizeof(uint16_t)];
        std::memcpy(bytes, m_buffer.data() + m_bufPos, sizeof(bytes));
        const uint16_t tag = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
        if (tag == m_lastClass.tag && requested == m_lastClass.requested && m_lastClass.cls) {
            m_bufPos += sizeof(uint16_t);
            obj = CreateAndRead(m_lastClass.cls, m_lastClass.schema, owned);
            return true;
        }
        // Numbers of the short form only: a class tag is never an object's.
        if (tag == 0 || tag >= kShortIndexLimit) return false;
        const CheckedReference* checked = m_checkedReferences.Find(
            [&](const CheckedReference& c) { return c.index == tag && c.requested == requested; });
        if (!checked) return false;
        m_bufPos += sizeof(uint16_t);
        obj = m_loadEntries[checked->entry].obj;
        // The caller's hold, as ReadOwnedObject gives it.
        if (owned && obj) obj->ArchiveAddRef();
        return true;
    }
    static constexpr uint16_t kShortIndexLimit = 0x7FFF;
    // The object read before under that number.
    CObject* ReadObjectAt(uint32_t index, const CRuntimeClass* requested);
    CObject* CreateAndRead(const CRuntimeClass* cls, uint32_t schema, bool owned);
    void AddLoadEntry(const LoadEntry& entry);

    // The number of a class or object written before, 0 for none.
    uint32_t FindWritten(const void* key);
    void WriteClass(const CRuntimeClass* cls);
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectTag);
    void WriteStringLength(uint64_t length, bool wide);
    uint64_t ReadStringLength(bool& wide);
    void ReadWideUnits(uint64_t count, std::u16string& units);
    void ReadBytes(uint64_t count, std::string& bytes);
    void WriteRaw(const void* data, size_t count);
    void ReadRaw(void* data, size_t count);
    // Values are copied straight into or out of the buffer when they fit in
    // it; the checked way through WriteRaw and ReadRaw takes the rest.
    template <class T>
    void PutLE(T v)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
        if (!m_loading && m_buffer.size() - m_bufPos >= sizeof(T)) {
            std::memcpy(m_buffer.data() + m_bufPos, bytes, sizeof(T));
            m_bufPos += sizeof(T);
            return;
        }
        CheckStoring();
        WriteRaw(bytes, sizeof(T));
    }
    template <class T>
    T GetLE()
    {
        unsigned char bytes[sizeof(T)];
        if (m_loading && m_bufEnd - m_bufPos >= sizeof(T)) {
            std::memcpy(bytes, m_buffer.data() + m_bufPos, sizeof(T));
            m_bufPos += sizeof(T);
        } else {
            ReadRaw(bytes, sizeof(T));
        }
        if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
        T v;
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }
    template <class T>
    void CheckFinite(T v) const
    {
        if (m_refuseNonFinite && !std::isfinite(v)) Fail(ArchiveException::genericException);
    }
    void CheckStoring() const;
    void CheckLoading() const;
    void FillBuffer();
    void ReleaseCreated();

    CFile* m_file;
    std::wstring m_fileName;
    bool m_loading;
    bool m_refuseNonFinite = false;
    bool m_noFlushOnDelete;
    bool m_closed = false;
    std::vector<unsigned char> m_buffer;
    size_t m_bufPos = 0; // next byte to consume (load) or to fill (store)
    size_t m_bufEnd = 0; // valid bytes (load)

    PointerIndexMap m_storeMap; // classes and objects written, numbered from 1
    // The numbers of the last few classes and objects found in the map: every
    // entity of a drawing names its class, layer and linetype again.
    struct Written {
        const void* key = nullptr;
        uint32_t number = 0;
    };
    util::RecentItems<Written, 4> m_recent;
    struct CastStep {
        const std::type_info* target = nullptr;
        const std::type_info* from = nullptr;
        std::ptrdiff_t offset = 0;
    };
    util::RecentItems<CastStep, 4> m_casts;
    // The class tag read last and what it stood for.
    struct CheckedClass {
        uint16_t tag = 0;
        const CRuntimeClass* requested = nullptr;
        const CRuntimeClass* cls = nullptr;
        uint32_t schema = 0;
    };
    CheckedClass m_lastClass;
    // The last few object numbers found valid for the class asked for.
    struct CheckedReference {
        uint32_t index = 0; // 0 is null, never an object
        uint32_t entry = 0;
        const CRuntimeClass* requested = nullptr;
    };
    util::RecentItems<CheckedReference, 4> m_checkedReferences;
    // Classes and the objects the archive holds until it lets go of them, in
    // the order they were read; the first is null.
    std::vector<LoadEntry> m_loadEntries;
    // By number: the place in m_loadEntries. Four bytes for each owned object.
    std::vector<uint32_t> m_loadMap;
    uint32_t m_objectSchema = 0xFFFFFFFFu;
    int m_depth = 0;
};

} // namespace fw
