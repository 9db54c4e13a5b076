#include "program/model/vehicle/DataSetPool.h"

#include "platform/fw/HugePages.h"

#include <new>
#include <type_traits>

namespace {
uint64_t s_nLastSerial = 0;

// A record is plain data whose zero bytes are its zero state: a mapping
// that reads as zero holds zeroed records without a write.
static_assert(std::is_aggregate_v<CDataSet> && std::is_trivially_destructible_v<CDataSet>);

template <class T>
constexpr size_t RoundedTo(size_t n)
{
    return (n + alignof(T) - 1) / alignof(T) * alignof(T);
}
} // namespace

CDataSetPool::~CDataSetPool()
{
    while (m_pBlocks) {
        Block* block = m_pBlocks;
        m_pBlocks = block->prevBlock;
        if (block->mapped)
            fw::UnmapHugeBlock(block, block->mapped);
        else
            ::operator delete(block);
    }
    m_pFree = nullptr;
    m_nFree = 0;
}

CDataSet* CDataSetPool::Records(Block* block)
{
    return reinterpret_cast<CDataSet*>(reinterpret_cast<unsigned char*>(block) + RoundedTo<CDataSet>(sizeof(Block)));
}

// A large block is mapped on its own and is zero as it comes; a small one
// from the heap is zeroed here.
void CDataSetPool::AddBlock(int32_t records)
{
    const size_t bytes = RoundedTo<CDataSet>(sizeof(Block)) + size_t(records) * sizeof(CDataSet);
    Block* block = nullptr;
    if (bytes >= fw::kHugeBlockMinimum) {
        void* data = fw::MapHugeBlock(bytes);
        if (!data) throw std::bad_alloc();
        block = ::new (data) Block;
        block->mapped = bytes;
    } else {
        block = ::new (::operator new(bytes)) Block;
        CDataSet* r = Records(block);
        for (int32_t i = 0; i < records; ++i) ::new (static_cast<void*>(r + i)) CDataSet();
    }
    block->records = block->count = records;
    block->prevBlock = m_pBlocks;
    m_pBlocks = block;
}

// A block's count is the number of its records not yet handed out: they
// are as the block came and need no second clearing. Only the newest block
// can hold any: a block is made when the free list and the newest block are
// both used up, or by Reserve, which first frees what the newest one holds.
CDataSet* CDataSetPool::Take()
{
    CDataSet* set = nullptr;
    if (m_pFree) {
        set = m_pFree;
        m_pFree = set->next;
        --m_nFree;
        // Made anew rather than copied from a zero record: one pass of stores.
        set = ::new (static_cast<void*>(set)) CDataSet();
    } else {
        if (!m_pBlocks || m_pBlocks->count == 0) AddBlock(kBlockRecords);
        set = &Records(m_pBlocks)[m_pBlocks->records - m_pBlocks->count--];
    }
    set->serial.m_nValue = ++s_nLastSerial;
    return set;
}

void CDataSetPool::Reserve(int32_t count)
{
    const int64_t held = m_nFree + (m_pBlocks ? m_pBlocks->count : 0);
    if (count <= held) return;
    if (m_pBlocks) {
        CDataSet* r = Records(m_pBlocks);
        for (; m_pBlocks->count > 0; --m_pBlocks->count) {
            CDataSet* set = &r[m_pBlocks->records - m_pBlocks->count];
            set->next = m_pFree;
            m_pFree = set;
            ++m_nFree;
        }
    }
    AddBlock(static_cast<int32_t>(count - held));
}

void CDataSetPool::Give(CDataSet* set)
{
    if (!set) return;
    set->serial.m_nValue = 0;
    set->prev = nullptr;
    set->next = m_pFree;
    m_pFree = set;
    ++m_nFree;
}

void CDataSetPool::GiveChain(CDataSet* first, CDataSet* last)
{
    if (!first || !last) return;
    for (CDataSet* s = first; s; s = s == last ? nullptr : s->next) {
        s->serial.m_nValue = 0;
        ++m_nFree;
    }
    last->next = m_pFree;
    m_pFree = first;
}

int CDataSetPool::BlockCount() const
{
    int n = 0;
    for (const Block* b = m_pBlocks; b; b = b->prevBlock) ++n;
    return n;
}
