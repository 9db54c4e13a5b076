#pragma once
// Names the engine finds things by: the narrow name with its 32-bit hash,
// computed once; lookups compare the hashes first and the strings only when
// they agree.
#include "platform/util/HashMap.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dx {

// h = h * 17 + c - 32 over the bytes taken as signed, then h ^ (h >> 16).
uint32_t HashName(std::string_view name);

class NameKey {
public:
    NameKey() = default;
    explicit NameKey(std::string name) : m_name(std::move(name)), m_hash(HashName(m_name)) {}
    // A key with a given hash, for tests that force two names together.
    NameKey(std::string name, uint32_t hash) : m_name(std::move(name)), m_hash(hash) {}

    const std::string& GetName() const { return m_name; }
    uint32_t GetHash() const { return m_hash; }
    bool operator==(const NameKey& other) const { return m_hash == other.m_hash && m_name == other.m_name; }

private:
    std::string m_name;
    uint32_t m_hash = 0;
};

struct NameKeyHash {
    uint64_t operator()(const NameKey& key) const noexcept { return key.GetHash(); }
};

// A map from names to values. Values that own what they point at (resources)
// are deleted through EraseAndDelete, never by the map itself.
template <class V>
class NameMap : public util::HashMap<NameKey, V, NameKeyHash> {
    using Base = util::HashMap<NameKey, V, NameKeyHash>;

public:
    using Base::Base;
    using typename Base::iterator;

    // The table first grows for one more entry; an absent name gets an entry
    // with an empty value.
    iterator FindOrInsert(const std::string& name, bool* inserted = nullptr)
    {
        return Base::Insert(NameKey(name), V(), inserted);
    }
    iterator FindOrInsert(const NameKey& key, bool* inserted = nullptr) { return Base::Insert(key, V(), inserted); }

    // By name alone, without making a key (no copy of the name).
    typename Base::const_iterator FindName(std::string_view name) const
    {
        const uint32_t hash = HashName(name);
        // A 32-bit hash over a table of fewer than 2^32 buckets: the short division does.
        const uint64_t count = Base::BucketCount();
        const uint64_t bucket = count <= 0xFFFFFFFFu ? uint32_t(hash) % uint32_t(count) : uint64_t(hash) % count;
        for (auto it = Base::BucketBegin(bucket); it != Base::BucketEnd(bucket); ++it)
            if (it->key.GetHash() == hash && it->key.GetName() == name) return it;
        return Base::end();
    }

    // Removes a half-made entry, deleting the object it already holds.
    void EraseAndDelete(iterator entry)
    {
        if constexpr (std::is_pointer_v<V>) {
            V value = entry->value;
            entry->value = nullptr;
            Base::Erase(entry);
            delete value;
        } else {
            Base::Erase(entry);
        }
    }
};

// The wheel nodes of the vehicle models: index 2a the left and 2a + 1 the
// right wheel of axle a.
inline constexpr int kWheelNodeNames = 10;
extern const NameKey g_WheelNodeNames[kWheelNodeNames];

} // namespace dx
