#include "program/vehicle/DataSetPool.h"

#include <new>

namespace {
uint64_t s_nLastSerial = 0;
}

CDataSetPool::~CDataSetPool()
{
    while (m_pBlocks) {
        Block* prev = m_pBlocks->prevBlock;
        delete m_pBlocks;
        m_pBlocks = prev;
    }
    m_pFree = nullptr;
}

// A block's count is the number of its records not yet handed out: they
// are as the block's construction zeroed them and need no second clearing.
// Only the newest block can hold any, since a block is made when the free
// list and the newest block are both used up.
CDataSet* CDataSetPool::Take()
{
    CDataSet* set = nullptr;
    if (m_pFree) {
        set = m_pFree;
        m_pFree = set->next;
        // Made anew rather than copied from a zero record: one pass of stores.
        set = ::new (static_cast<void*>(set)) CDataSet();
    } else {
        if (!m_pBlocks || m_pBlocks->count == 0) {
            Block* block = new Block;
            block->prevBlock = m_pBlocks;
            m_pBlocks = block;
        }
        set = &m_pBlocks->records[kBlockRecords - m_pBlocks->count--];
    }
    set->serial.m_nValue = ++s_nLastSerial;
    return set;
}

void CDataSetPool::Give(CDataSet* set)
{
    if (!set) return;
    set->serial.m_nValue = 0;
    set->prev = nullptr;
    set->next = m_pFree;
    m_pFree = set;
}

void CDataSetPool::GiveChain(CDataSet* first, CDataSet* last)
{
    if (!first || !last) return;
    for (CDataSet* s = first; s; s = s == last ? nullptr : s->next) s->serial.m_nValue = 0;
    last->next = m_pFree;
    m_pFree = first;
}

int CDataSetPool::BlockCount() const
{
    int n = 0;
    for (const Block* b = m_pBlocks; b; b = b->prevBlock) ++n;
    return n;
}
