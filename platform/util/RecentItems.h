#pragma once
// The last few answers of a lookup, the oldest giving way to a new one: a
// long run of requests (the entities of a drawing) asks for the same few
// again and again.
#include <cstddef>

namespace util {

template <class T, size_t N>
class RecentItems {
public:
    // The first kept item for which match holds; null when none does.
    template <class Match>
    const T* Find(Match&& match) const
    {
        for (const T& item : m_items)
            if (match(item)) return &item;
        return nullptr;
    }
    // Keeps the item in place of the oldest.
    const T& Add(const T& item)
    {
        T& slot = m_items[m_next];
        slot = item;
        m_next = m_next + 1 == N ? 0 : m_next + 1;
        return slot;
    }

private:
    T m_items[N] = {};
    size_t m_next = 0;
};

} // namespace util
