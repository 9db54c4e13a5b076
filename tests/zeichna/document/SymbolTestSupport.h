#pragma once
// Archives in memory for the tests of symbols, blocks and entities, and a
// listener that records what it hears.
#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "tavlin/Event.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace symbol_test {

// The byte builders, under the names the storage tests have always used.
using test_support::Bytes;
using test_support::Le16;
using test_support::Le32;
using test_support::Le64;
using test_support::LeDouble;
using test_support::LeFloat;

template <class F>
std::string Store(F f)
{
    fw::CMemFile file;
    fw::CArchive ar(&file, fw::CArchive::store);
    f(ar);
    ar.Close();
    return file.GetData();
}

template <class F>
void Load(const std::string& bytes, F f)
{
    fw::CMemFile file(bytes);
    fw::CArchive ar(&file, fw::CArchive::load);
    f(ar);
    ar.Close();
}

// The archive's wide string of ASCII text: 0xFF, 0xFFFE, length, UTF-16LE.
inline std::string WideString(const std::string& text)
{
    std::string s = test_support::Bytes({0xFF, 0xFE, 0xFF, static_cast<int>(text.size())});
    for (char c : text) {
        s.push_back(c);
        s.push_back('\0');
    }
    return s;
}

struct Heard {
    void* source;
    int id;
    const void* newValue;
    const void* oldValue;
    uint64_t index;
};

class RecordingListener : public Tavlin::PropertyChangeListener {
public:
    void PropertyChange(const Tavlin::PropertyChangeEvent& e) override
    {
        heard.push_back({e.GetSource(), e.GetSrcId(), e.GetNewValue(), e.GetOldValue(), e.GetItemIndex()});
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Heard& h : heard) ids.push_back(h.id);
        return ids;
    }
    std::vector<Heard> heard;
};

} // namespace symbol_test
