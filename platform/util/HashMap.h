#pragma once
// Chained hash table with prime bucket counts. All entries lie in one circular
// list, bucket after bucket; bucket j holds the nodes from pointer j up to
// pointer j + 1, and the last pointer is always the list's sentinel.
#include "platform/util/BlockPool.h"
#include "platform/util/RefBase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace util {

inline constexpr uint64_t kHashPrimes[28] = {
    53ull,        97ull,        193ull,       389ull,       769ull,        1543ull,       3079ull,
    6151ull,      12289ull,     24593ull,     49157ull,     98317ull,      196613ull,     393241ull,
    786433ull,    1572869ull,   3145739ull,   6291469ull,   12582917ull,   25165843ull,   50331653ull,
    100663319ull, 201326611ull, 402653189ull, 805306457ull, 1610612741ull, 3221225473ull, 4294967291ull,
};

// The first prime of the table not below n; the last prime for anything above it.
inline uint64_t NextHashPrime(uint64_t n)
{
    const uint64_t* it = std::lower_bound(std::begin(kHashPrimes), std::end(kHashPrimes), n);
    return it == std::end(kHashPrimes) ? kHashPrimes[27] : *it;
}

// Integers hash to themselves (a 16-bit key is its own hash), pointers to
// their address. Other key types specialise this.
template <class K>
struct hash {
    uint64_t operator()(const K& key) const noexcept
    {
        if constexpr (std::is_pointer_v<K>) {
            return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        } else {
            static_assert(std::is_integral_v<K> || std::is_enum_v<K>, "specialise util::hash for this key");
            return static_cast<uint64_t>(key);
        }
    }
};

template <class K>
struct equal_to {
    bool operator()(const K& a, const K& b) const { return a == b; }
};

template <class K, class V, class H = hash<K>, class E = equal_to<K>>
class HashMap {
    struct Link {
        Link* next;
        Link* prev;
    };

public:
    struct Node : Link {
        template <class VV>
        Node(const K& k, VV&& v) : Link{nullptr, nullptr}, key(k), value(std::forward<VV>(v))
        {}
        K key;
        V value;
    };

    template <class NodeT>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::remove_const_t<NodeT>;
        using difference_type = std::ptrdiff_t;
        using pointer = NodeT*;
        using reference = NodeT&;

        Iterator() = default;
        NodeT& operator*() const { return *static_cast<NodeT*>(m_link); }
        NodeT* operator->() const { return static_cast<NodeT*>(m_link); }
        Iterator& operator++()
        {
            m_link = m_link->next;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            m_link = m_link->next;
            return old;
        }
        Iterator& operator--()
        {
            m_link = m_link->prev;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator old = *this;
            m_link = m_link->prev;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_link == other.m_link; }
        operator Iterator<const NodeT>() const { return Iterator<const NodeT>(m_link); }

    private:
        friend class HashMap;
        template <class>
        friend class Iterator;
        explicit Iterator(Link* link) : m_link(link) {}
        Link* m_link = nullptr;
    };
    using iterator = Iterator<Node>;
    using const_iterator = Iterator<const Node>;

    HashMap() { Init(); }
    // An empty table with the bucket count for n (the next prime not below n).
    explicit HashMap(uint64_t bucketCount)
    {
        Init();
        if (bucketCount) ReplaceBuckets(NextHashPrime(bucketCount));
    }
    HashMap(const HashMap& other) : HashMap(other.m_bucketCount)
    {
        m_hash = other.m_hash;
        m_equal = other.m_equal;
        CopyEntries(other);
    }
    HashMap& operator=(const HashMap& other)
    {
        if (this == &other) return *this;
        Clear();
        if (m_bucketCount != other.m_bucketCount) ReplaceBuckets(other.m_bucketCount);
        m_hash = other.m_hash;
        m_equal = other.m_equal;
        CopyEntries(other);
        return *this;
    }
    ~HashMap()
    {
        DestroyAllNodes();
        delete[] m_buckets;
    }

    // Empties the table and drops its bucket array.
    void Init() noexcept
    {
        if (m_buckets) {
            DestroyAllNodes();
            delete[] m_buckets;
        }
        m_sentinel.next = m_sentinel.prev = &m_sentinel;
        m_buckets = nullptr;
        m_bucketCount = 0;
        m_count = 0;
    }

    size_t Size() const noexcept { return m_count; }
    bool Empty() const noexcept { return m_count == 0; }
    uint64_t BucketCount() const noexcept { return m_bucketCount; }

    iterator begin() noexcept { return iterator(m_sentinel.next); }
    iterator end() noexcept { return iterator(&m_sentinel); }
    const_iterator begin() const noexcept { return const_iterator(m_sentinel.next); }
    const_iterator end() const noexcept { return const_iterator(Sentinel()); }

    iterator Find(const K& key) { return iterator(FindLink(key)); }
    const_iterator Find(const K& key) const { return const_iterator(FindLink(key)); }

    // Find or insert: the table first grows to one bucket per entry, then an
    // existing entry is returned, otherwise a new one with the given value.
    template <class VV = V>
    iterator Insert(const K& key, VV&& value = VV(), bool* inserted = nullptr)
    {
        Rehash(m_count + 1);
        Link* found = FindLink(key);
        if (found != &m_sentinel) {
            if (inserted) *inserted = false;
            return iterator(found);
        }
        Node* node = MakeNode(key, std::forward<VV>(value));
        LinkNode(node);
        ++m_count;
        if (inserted) *inserted = true;
        return iterator(node);
    }
    iterator Insert(const K& key, bool* inserted) { return Insert(key, V(), inserted); }
    // Always adds an entry; equal keys stay next to each other.
    template <class VV>
    iterator InsertMulti(const K& key, VV&& value)
    {
        Rehash(m_count + 1);
        Node* node = MakeNode(key, std::forward<VV>(value));
        LinkNode(node);
        ++m_count;
        return iterator(node);
    }

    // Removes every entry with the key; returns how many.
    size_t Erase(const K& key)
    {
        if (!m_bucketCount) return 0;
        const uint64_t j = BucketOf(key);
        Link* first = m_buckets[j];
        const Link* bucketEnd = m_buckets[j + 1];
        while (first != bucketEnd && !m_equal(static_cast<Node*>(first)->key, key)) first = first->next;
        if (first == bucketEnd) return 0;
        Link* after = first;
        size_t removed = 0;
        while (after != bucketEnd && m_equal(static_cast<Node*>(after)->key, key)) {
            after = after->next;
            ++removed;
        }
        Unlink(j, first, after);
        for (Link* p = first; p != after;) {
            Link* next = p->next;
            DestroyNode(static_cast<Node*>(p));
            p = next;
        }
        m_count -= removed;
        return removed;
    }
    iterator Erase(iterator position)
    {
        Link* node = position.m_link;
        Link* after = node->next;
        Unlink(BucketOf(static_cast<Node*>(node)->key), node, after);
        DestroyNode(static_cast<Node*>(node));
        --m_count;
        return iterator(after);
    }

    // Destroys every entry; the bucket array and the pool's blocks stay.
    void Clear() noexcept
    {
        if (m_count == 0) return;
        DestroyAllNodes();
        m_sentinel.next = m_sentinel.prev = &m_sentinel;
        m_count = 0;
        std::fill(m_buckets, m_buckets + m_bucketCount + 1, &m_sentinel);
    }

    // Grows to the next prime not below n; never shrinks. Nodes are relinked,
    // none is allocated or freed.
    void Rehash(uint64_t n)
    {
        if (m_bucketCount >= n) return;
        const uint64_t prime = NextHashPrime(n);
        if (prime <= m_bucketCount) return;
        ReplaceBuckets(prime);
        Link* x = m_sentinel.prev;
        m_sentinel.next = m_sentinel.prev = &m_sentinel;
        while (x != &m_sentinel) {
            Link* previous = x->prev;
            LinkNode(static_cast<Node*>(x));
            x = previous;
        }
    }
    void Reserve(uint64_t n) { Rehash(n); }

    uint64_t BucketOf(const K& key) const { return static_cast<uint64_t>(m_hash(key)) % m_bucketCount; }
    // The nodes of bucket j, for walks bucket by bucket.
    const_iterator BucketBegin(uint64_t j) const { return const_iterator(m_buckets[j]); }
    const_iterator BucketEnd(uint64_t j) const { return const_iterator(m_buckets[j + 1]); }

    const BlockPool<Node>& Pool() const noexcept { return m_pool; }

private:
    Link* Sentinel() const noexcept { return const_cast<Link*>(&m_sentinel); }

    Link* FindLink(const K& key) const
    {
        if (!m_bucketCount) return Sentinel();
        const uint64_t j = BucketOf(key);
        for (Link* p = m_buckets[j]; p != m_buckets[j + 1]; p = p->next)
            if (m_equal(static_cast<Node*>(p)->key, key)) return p;
        return Sentinel();
    }

    template <class VV>
    Node* MakeNode(const K& key, VV&& value)
    {
        void* memory = m_pool.Allocate();
        try {
            return new (memory) Node(key, std::forward<VV>(value));
        } catch (...) {
            m_pool.Free(memory);
            throw;
        }
    }
    void DestroyNode(Node* node) noexcept
    {
        node->~Node();
        m_pool.Free(node);
    }
    void DestroyAllNodes() noexcept
    {
        for (Link* p = m_sentinel.next; p != &m_sentinel;) {
            Link* next = p->next;
            DestroyNode(static_cast<Node*>(p));
            p = next;
        }
    }

    // Links a node before the first equal key of its bucket, or at the
    // bucket's end; bucket pointers that addressed the node it now precedes
    // (its own bucket's and the empty ones before it) move to it.
    void LinkNode(Node* node)
    {
        const uint64_t j = BucketOf(node->key);
        Link* position = m_buckets[j + 1];
        for (Link* p = m_buckets[j]; p != m_buckets[j + 1]; p = p->next) {
            if (m_equal(static_cast<Node*>(p)->key, node->key)) {
                position = p;
                break;
            }
        }
        node->next = position;
        node->prev = position->prev;
        position->prev->next = node;
        position->prev = node;
        for (uint64_t i = j + 1; i-- > 0 && m_buckets[i] == position;) m_buckets[i] = node;
    }
    // Unlinks [first, after) of bucket j and moves the bucket pointers that
    // addressed first to after.
    void Unlink(uint64_t j, Link* first, Link* after) noexcept
    {
        first->prev->next = after;
        after->prev = first->prev;
        for (uint64_t i = j + 1; i-- > 0 && m_buckets[i] == first;) m_buckets[i] = after;
    }

    void ReplaceBuckets(uint64_t count)
    {
        Link** buckets = count ? new Link*[count + 1] : nullptr;
        if (buckets) std::fill(buckets, buckets + count + 1, &m_sentinel);
        delete[] m_buckets;
        m_buckets = buckets;
        m_bucketCount = count;
    }

    // Appends copies of the source's nodes bucket by bucket; the tables have
    // the same bucket count and this one is empty.
    void CopyEntries(const HashMap& other)
    {
        if (!other.m_count) return;
        try {
            for (uint64_t j = 0; j < m_bucketCount; ++j) {
                m_buckets[j] = nullptr;
                for (const Link* p = other.m_buckets[j]; p != other.m_buckets[j + 1]; p = p->next) {
                    const Node* source = static_cast<const Node*>(p);
                    Node* node = MakeNode(source->key, source->value);
                    node->next = &m_sentinel;
                    node->prev = m_sentinel.prev;
                    m_sentinel.prev->next = node;
                    m_sentinel.prev = node;
                    ++m_count;
                    if (!m_buckets[j]) m_buckets[j] = node;
                }
            }
        } catch (...) {
            DestroyAllNodes();
            m_sentinel.next = m_sentinel.prev = &m_sentinel;
            m_count = 0;
            std::fill(m_buckets, m_buckets + m_bucketCount + 1, &m_sentinel);
            throw;
        }
        for (uint64_t j = m_bucketCount; j-- > 0;)
            if (!m_buckets[j]) m_buckets[j] = m_buckets[j + 1];
    }

    Link m_sentinel;
    Link** m_buckets = nullptr;
    uint64_t m_bucketCount = 0;
    size_t m_count = 0;
    BlockPool<Node> m_pool;
    H m_hash;
    E m_equal;
};

// A hash map holding one reference to each value.
template <class K, class V, class H = hash<K>, class E = equal_to<K>>
using RefHashMap = HashMap<K, ref_ptr<V>, H, E>;

} // namespace util
