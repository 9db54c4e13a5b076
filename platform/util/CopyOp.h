#pragma once
// Deep copy of object graphs: an object referenced several times inside the
// copied structure is cloned once and every copied reference gets that clone.
#include "platform/util/OrderedMap.h"
#include "platform/util/RefBase.h"

#include <cstdint>

namespace util {

class CopyOp {
public:
    using Memo = OrderedMap<const RefBase*, RefBase*>;

    // The mode is read only by the classes being copied.
    explicit CopyOp(int32_t mode = 0) : m_mode(mode) {}
    virtual ~CopyOp() = default;
    CopyOp(const CopyOp&) = delete;
    CopyOp& operator=(const CopyOp&) = delete;

    // The copy of an object, not yet referenced (the caller's reference
    // pointer adds the first reference); null for a null source.
    virtual RefBase* Copy(const RefBase* source) const
    {
        if (!source) return nullptr;
        const int64_t count = source->GetRefCount();
        if (count > 1) {
            auto it = m_memo.Find(source);
            if (it != m_memo.end()) {
                RefBase* copy = it->value;
                // The last reference to the source is being copied: nobody asks again.
                if (copy->GetRefCount() == count - 1) m_memo.Erase(it);
                return copy;
            }
        }
        RefBase* copy = source->Clone(*this);
        if (copy && source->GetRefCount() > 1) m_memo.Insert(source, copy);
        return copy;
    }
    template <class T>
    T* Copy(const T* source) const
    {
        return static_cast<T*>(Copy(static_cast<const RefBase*>(source)));
    }

    int32_t GetMode() const noexcept { return m_mode; }
    size_t MemoSize() const noexcept { return m_memo.Size(); }

private:
    int32_t m_mode;
    mutable Memo m_memo;
};

} // namespace util
