/*
 * Stores and loads raw bytes, strings and graphs of objects through one buffer in front of a
 * CFile. Classes and objects draw numbers from one sequence as they first appear, and a later
 * appearance is written as that number alone. The writer keeps its numbers in m_storeMap and the
 * reader in m_loadMap, which points into m_loadEntries; both sides must take numbers in exactly
 * the same order or all later references go wrong. Objects write and read their contents in
 * Serialize, which may call back into the archive for nested objects. Close or the destructor
 * settles the buffer and releases the objects that were registered on loading.
 */
#include "platform/fw/Archive.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Utf16.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace fw {

namespace {

// A 16-bit tag opens each object. Values from 1 to 0x7FFE are object numbers, and the same with
// the top bit set are class numbers. 0x7FFF announces a 32-bit number, whose own top bit marks a
// class, and 0xFFFF a class described in full.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Objects nest through their Serialize; a damaged file must not exhaust the stack.
constexpr int kMaxDepth = 1000;

} // namespace

CArchive::CArchive(CFile* file, unsigned mode, uint32_t bufferSize)
    : m_file(file), m_loading((mode & load) != 0), m_noFlushOnDelete((mode & bNoFlushOnDelete) != 0),
      m_buffer(std::max<uint32_t>(bufferSize, 16))
{
    if (!file) throw InvalidArgException();
    m_fileName = file->GetFilePath();
    // Entry 0 stands for null, so the null tag resolves like any other number and real numbers
    // start at 1.
    m_loadEntries.emplace_back(); // number 0: null
    m_loadMap.push_back(0);
}

// An exception must not leave a destructor, so errors of the final seek or flush are swallowed;
// call Close to learn of them. The objects created are released in either case.
CArchive::~CArchive()
{
    if (!m_closed) {
        try {
            if (m_loading) {
                if (m_bufEnd > m_bufPos) m_file->Seek(-static_cast<int64_t>(m_bufEnd - m_bufPos), CFile::current);
            } else if (!m_noFlushOnDelete) {
                Flush();
            }
        } catch (...) {}
    }
    ReleaseCreated();
}

void CArchive::ReleaseCreated()
{
    // The load map holds the objects created in the order they were made.
    // Later objects may refer to earlier ones (a layer to its linetype), so
    // they go first; each entry is cleared before its object goes, so that
    // none is let go twice.
    for (size_t i = m_loadEntries.size(); i-- > 0;) {
        CObject* obj = m_loadEntries[i].obj;
        if (!obj) continue;
        m_loadEntries[i].obj = nullptr;
        obj->ArchiveRelease();
    }
}

void CArchive::Fail(int cause) const
{
    throw ArchiveException(cause, m_fileName);
}

void CArchive::Close()
{
    if (m_closed) return;
    // Set first, so that if the seek or flush throws, the destructor does not try it again but
    // still releases the objects.
    m_closed = true;
    if (m_loading) {
        const size_t unread = m_bufEnd - m_bufPos;
        m_bufPos = m_bufEnd = 0;
        // The buffer reads ahead; stepping back leaves the file just after the last byte consumed.
        // With 4096 bytes buffered and 100 used, it moves back 3996.
        if (unread > 0) m_file->Seek(-static_cast<int64_t>(unread), CFile::current);
    } else {
        Flush();
    }
    ReleaseCreated();
}

// Drops buffered bytes without writing them or moving the file position, for use when the file can
// no longer be relied on.
void CArchive::Abort()
{
    m_closed = true;
    m_bufPos = m_bufEnd = 0;
    ReleaseCreated();
}

void CArchive::Flush()
{
    if (m_loading) return;
    if (m_bufPos > 0) {
        const size_t n = m_bufPos;
        // Cleared before the write, so a write that throws is not repeated with the same bytes by
        // a later flush.
        m_bufPos = 0;
        m_file->Write(m_buffer.data(), static_cast<uint32_t>(n));
    }
}

void CArchive::CheckStoring() const
{
    if (m_loading) Fail(ArchiveException::readOnly);
}

void CArchive::CheckLoading() const
{
    if (!m_loading) Fail(ArchiveException::writeOnly);
}

void CArchive::WriteRaw(const void* data, size_t count)
{
    const auto* in = static_cast<const unsigned char*>(data);
    while (count > 0) {
        if (m_bufPos == m_buffer.size()) Flush();
        const size_t n = std::min(count, m_buffer.size() - m_bufPos);
        std::memcpy(m_buffer.data() + m_bufPos, in, n);
        m_bufPos += n;
        in += n;
        count -= n;
    }
}

void CArchive::Write(const void* data, uint32_t count)
{
    CheckStoring();
    WriteRaw(data, count);
}

// Moves unread bytes to the front and fills the space behind them, so bytes already buffered are
// kept. If the file gives nothing, m_bufEnd does not grow, which Read takes as the end of the
// file.
void CArchive::FillBuffer()
{
    if (m_bufPos == m_bufEnd) m_bufPos = m_bufEnd = 0;
    if (m_bufPos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_bufPos, m_bufEnd - m_bufPos);
        m_bufEnd -= m_bufPos;
        m_bufPos = 0;
    }
    if (m_bufEnd < m_buffer.size())
        m_bufEnd += m_file->Read(m_buffer.data() + m_bufEnd, static_cast<uint32_t>(m_buffer.size() - m_bufEnd));
}

// Returns fewer bytes than asked for at the end of the file; ReadRaw is the variant that treats
// this as an error.
uint32_t CArchive::Read(void* data, uint32_t count)
{
    CheckLoading();
    auto* out = static_cast<unsigned char*>(data);
    uint32_t done = 0;
    while (done < count) {
        if (m_bufPos == m_bufEnd) {
            FillBuffer();
            if (m_bufPos == m_bufEnd) break;
        }
        const size_t n = std::min<size_t>(count - done, m_bufEnd - m_bufPos);
        std::memcpy(out + done, m_buffer.data() + m_bufPos, n);
        m_bufPos += n;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

void CArchive::ReadRaw(void* data, size_t count)
{
    CheckLoading();
    if (Read(data, static_cast<uint32_t>(count)) != count) Fail(ArchiveException::endOfFile);
}

// Counts the unread part of the buffer as well as the rest of the file, since the file position is
// already past the buffer. The string readers use it to test a length before allocating for it.
uint64_t CArchive::BytesRemaining() const
{
    if (!m_loading) return 0;
    const uint64_t length = m_file->GetLength();
    const uint64_t pos = m_file->GetPosition();
    return (m_bufEnd - m_bufPos) + (length > pos ? length - pos : 0);
}

// Uses the shortest of four forms, where an all-ones field means that a wider one follows. Length
// 300 becomes FF 2C 01. Wide strings start with FF FE FF, so a length of 0xFFFE must itself take
// the 32-bit form, or it would read as that mark.
void CArchive::WriteStringLength(uint64_t length, bool wide)
{
    if (wide) {
        PutLE<uint8_t>(0xFF);
        PutLE<uint16_t>(0xFFFE);
    }
    if (length < 0xFF) {
        PutLE(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        PutLE<uint8_t>(0xFF);
        PutLE(static_cast<uint16_t>(length));
    } else if (length < 0xFFFFFFFFu) {
        PutLE<uint8_t>(0xFF);
        PutLE<uint16_t>(0xFFFF);
        PutLE(static_cast<uint32_t>(length));
    } else {
        PutLE<uint8_t>(0xFF);
        PutLE<uint16_t>(0xFFFF);
        PutLE<uint32_t>(0xFFFFFFFFu);
        PutLE(length);
    }
}

uint64_t CArchive::ReadStringLength(bool& wide)
{
    wide = false;
    uint8_t b = GetLE<uint8_t>();
    if (b < 0xFF) return b;
    uint16_t w = GetLE<uint16_t>();
    // The wide mark sits where a 16-bit length would be; the real length starts afresh with a
    // single byte after it.
    if (w == 0xFFFE) {
        wide = true;
        b = GetLE<uint8_t>();
        if (b < 0xFF) return b;
        w = GetLE<uint16_t>();
    }
    if (w < 0xFFFF) return w;
    const uint32_t dw = GetLE<uint32_t>();
    if (dw < 0xFFFFFFFFu) return dw;
    return GetLE<uint64_t>();
}

void CArchive::ReadBytes(uint64_t count, std::string& bytes)
{
    // Tested before the resize, so a damaged length ends in an exception and not in a huge
    // allocation.
    if (count > BytesRemaining()) Fail(ArchiveException::endOfFile);
    bytes.resize(static_cast<size_t>(count));
    if (count > 0) ReadRaw(bytes.data(), bytes.size());
}

void CArchive::ReadWideUnits(uint64_t count, std::u16string& units)
{
    // Dividing what remains, instead of doubling count, keeps a very large count from overflowing
    // past the test.
    if (count > BytesRemaining() / 2) Fail(ArchiveException::endOfFile);
    std::string raw;
    ReadBytes(count * 2, raw);
    units.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                         (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
}

CArchive& CArchive::operator<<(const std::wstring& s)
{
    CheckStoring();
    // The length counts UTF-16 units, not characters: one outside the basic plane takes two.
    const std::u16string units = ToUtf16(s);
    WriteStringLength(units.size(), true);
    for (char16_t u : units) PutLE(static_cast<uint16_t>(u));
    return *this;
}

CArchive& CArchive::operator<<(const std::string& s)
{
    CheckStoring();
    WriteStringLength(s.size(), false);
    WriteRaw(s.data(), s.size());
    return *this;
}

// Accepts either stored form, whatever type was written: narrow bytes are decoded as code page
// 1252. The std::string reader converts the other way for wide text.
CArchive& CArchive::operator>>(std::wstring& s)
{
    CheckLoading();
    bool wide = false;
    const uint64_t length = ReadStringLength(wide);
    if (wide) {
        std::u16string units;
        ReadWideUnits(length, units);
        s = FromUtf16(units);
    } else {
        std::string bytes;
        ReadBytes(length, bytes);
        s = DecodeCodePage(bytes, kCodePage1252);
    }
    return *this;
}

CArchive& CArchive::operator>>(std::string& s)
{
    CheckLoading();
    bool wide = false;
    const uint64_t length = ReadStringLength(wide);
    if (wide) {
        std::u16string units;
        ReadWideUnits(length, units);
        s = EncodeCodePage(FromUtf16(units), kCodePage1252);
    } else {
        ReadBytes(length, s);
    }
    return *this;
}

// Looks in the small recent list before the full map and remembers what the map found. 0 means not
// yet written, which is free for this use as numbers start at 1.
uint32_t CArchive::FindWritten(const void* key)
{
    if (const Written* w = m_recent.Find([key](const Written& r) { return r.key == key; })) return w->number;
    const uint32_t number = m_storeMap.Find(key);
    if (number) m_recent.Add({key, number});
    return number;
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    if (!cls->IsSerializable()) Fail(ArchiveException::badClass);
    if (const uint32_t index = FindWritten(cls)) {
        // Number 5 becomes 0x8005. From 0x7FFF on the long form is needed: 0x8000 | 0x7FFF would
        // be 0xFFFF, the tag of a new class.
        if (index < kBigObjectTag) {
            PutLE(static_cast<uint16_t>(kClassTag | index));
        } else {
            PutLE(kBigObjectTag);
            PutLE(kBigClassTag | index);
        }
        return;
    }
    const size_t nameLength = std::strlen(cls->m_lpszClassName);
    if (nameLength > 0xFFFF) Fail(ArchiveException::badClass);
    PutLE(kNewClassTag);
    PutLE(cls->GetStoredSchema());
    PutLE(static_cast<uint16_t>(nameLength));
    WriteRaw(cls->m_lpszClassName, nameLength);
    m_storeMap.Add(cls);
}

void CArchive::WriteObject(const CObject* obj)
{
    CheckStoring();
    if (!obj) {
        PutLE(kNullTag);
        return;
    }
    if (const uint32_t index = FindWritten(obj)) {
        if (index < kBigObjectTag) {
            PutLE(static_cast<uint16_t>(index));
        } else {
            PutLE(kBigObjectTag);
            PutLE(index);
        }
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    // Numbered after its class and before its contents, the order in which the reader assigns
    // numbers. An object that leads back to itself thus meets its own number and is not written
    // again without end.
    m_storeMap.Add(obj);
    const_cast<CObject*>(obj)->Serialize(*this);
}

void CArchive::WriteOwnedObject(const CObject* obj)
{
    CheckStoring();
    // Written before through WriteObject: the back-reference as there.
    if (!obj || FindWritten(obj)) {
        WriteObject(obj);
        return;
    }
    WriteClass(obj->GetRuntimeClass());
    // Takes the place of Add in WriteObject: the reader uses up a number for an owned object too,
    // so the two sequences stay level.
    m_storeMap.Skip();
    const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, uint32_t* schema, uint32_t* objectTag)
{
    // Brings both tag sizes to one 32-bit form with the class mark in the top bit: 0x8005 becomes
    // 0x80000005 and 0x0007 becomes 7.
    const uint16_t tag = GetLE<uint16_t>();
    uint32_t obTag;
    if (tag == kBigObjectTag)
        obTag = GetLE<uint32_t>();
    else
        obTag = (static_cast<uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag & 0xFFFFu);

    const CRuntimeClass* cls = nullptr;
    // Tested before the class bit, since 0xFFFF has that bit set as well.
    if (tag == kNewClassTag) {
        const uint16_t stored = GetLE<uint16_t>();
        const uint16_t nameLength = GetLE<uint16_t>();
        std::string name;
        ReadBytes(nameLength, name);
        cls = CRuntimeClass::FromName(name);
        if (!cls) Fail(ArchiveException::badClass);
        // A class that is not versionable can read only its own schema; a versionable one gets the
        // stored number and adapts.
        if (stored != cls->GetStoredSchema() && !cls->IsVersionable()) Fail(ArchiveException::badSchema);
        LoadEntry entry;
        entry.cls = cls;
        entry.schema = stored;
        entry.isClass = true;
        AddLoadEntry(entry);
        *schema = stored;
    } else if ((obTag & kBigClassTag) == 0) {
        *objectTag = obTag;
        return nullptr;
    } else {
        const uint32_t index = obTag & ~kBigClassTag;
        // The order matters: the owned mark is no index into m_loadEntries and has to be ruled out
        // before the lookup.
        if (index == 0 || index >= m_loadMap.size() || m_loadMap[index] == kOwnedNumber ||
            !m_loadEntries[m_loadMap[index]].isClass)
            Fail(ArchiveException::badIndex);
        const LoadEntry& entry = m_loadEntries[m_loadMap[index]];
        cls = entry.cls;
        *schema = entry.schema;
    }
    if (requested && !cls->IsDerivedFrom(requested)) Fail(ArchiveException::badClass);
    // A class once read stays what it is: its tag may answer for it again.
    if (tag != kNewClassTag && tag != kBigObjectTag) m_lastClass = {tag, requested, cls, *schema};
    return cls;
}

// A class tag leads to a new object, an object number to one read before. The null tag is number 0
// and gives nullptr.
CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    CheckLoading();
    uint32_t schema = 0;
    uint32_t obTag = 0;
    const CRuntimeClass* cls = ReadClass(requested, &schema, &obTag);
    if (!cls) return ReadObjectAt(obTag, requested);
    return CreateAndRead(cls, schema, false);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* requested)
{
    CheckLoading();
    uint32_t schema = 0;
    uint32_t obTag = 0;
    const CRuntimeClass* cls = ReadClass(requested, &schema, &obTag);
    // A reference to an object read before: that object is not owned here,
    // and the caller gets a hold of its own as from CreateAndRead.
    if (!cls) {
        CObject* obj = ReadObjectAt(obTag, requested);
        if (obj) obj->ArchiveAddRef();
        return obj;
    }
    return CreateAndRead(cls, schema, true);
}

CObject* CArchive::ReadObjectAt(uint32_t index, const CRuntimeClass* requested)
{
    // An owned object's number refers to nothing: the archive does not know
    // whether the object still exists.
    if (index >= m_loadMap.size() || m_loadMap[index] == kOwnedNumber) Fail(ArchiveException::badIndex);
    const LoadEntry& entry = m_loadEntries[m_loadMap[index]];
    if (entry.isClass) Fail(ArchiveException::badIndex);
    // The class the object was made of answers for it: no call into the
    // object, which a large drawing no longer has in the cache.
    if (entry.obj && requested && !entry.cls->IsDerivedFrom(requested)) Fail(ArchiveException::badClass);
    // What was checked cannot change: the number may answer again. Only the
    // object is looked up again, since a failed object's entry is cleared.
    if (entry.obj && index < kShortIndexLimit) {
        m_checkedReferences.Add({index, m_loadMap[index], requested});
    }
    return entry.obj;
}

// Both lists grow together or not at all. A leftover entry without a number would be released by
// ReleaseCreated besides being abandoned by CreateAndRead.
void CArchive::AddLoadEntry(const LoadEntry& entry)
{
    m_loadEntries.push_back(entry);
    try {
        m_loadMap.push_back(static_cast<uint32_t>(m_loadEntries.size() - 1));
    } catch (...) {
        m_loadEntries.pop_back();
        throw;
    }
}

// The hold taken here belongs to the archive for a shared object, which ReleaseCreated later lets
// go, and to the caller for an owned one. An owned object only uses up a number, so nothing can
// refer back to it.
CObject* CArchive::CreateAndRead(const CRuntimeClass* cls, uint32_t schema, bool owned)
{
    if (m_depth >= kMaxDepth) Fail(ArchiveException::genericException);
    CObject* obj = cls->CreateObject();
    if (!obj) Fail(ArchiveException::badClass);
    obj->ArchiveAddRef();
    size_t entryIndex = 0;
    try {
        if (owned) {
            m_loadMap.push_back(kOwnedNumber);
        } else {
            // Registered before Serialize runs, so contents that refer back to this object find
            // it, though it is then only partly read.
            LoadEntry entry;
            entry.cls = obj->GetRuntimeClass();
            entry.obj = obj;
            entry.schema = schema;
            AddLoadEntry(entry);
            entryIndex = m_loadEntries.size() - 1;
        }
    } catch (...) {
        obj->ArchiveAbandon();
        throw;
    }
    // Set just before Serialize. Reading a nested object replaces it, so Serialize has to call
    // GetObjectSchema before it reads any other object.
    m_objectSchema = schema;
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        --m_depth;
        // Cleared before the object is abandoned, so ReleaseCreated does not let it go a second
        // time.
        if (!owned) m_loadEntries[entryIndex].obj = nullptr;
        obj->ArchiveAbandon();
        throw;
    }
    --m_depth;
    return obj;
}

bool CArchive::HasReadClassOf(const CRuntimeClass* base) const
{
    for (const LoadEntry& entry : m_loadEntries)
        if (entry.isClass && entry.cls->IsDerivedFrom(base)) return true;
    return false;
}

// Hands out the schema once; a second call for the same object gets 0xFFFFFFFF.
uint32_t CArchive::GetObjectSchema()
{
    const uint32_t schema = m_objectSchema;
    m_objectSchema = 0xFFFFFFFFu;
    return schema;
}

} // namespace fw
