#include "program/vehicle/DataSetPool.h"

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

CDataSet* CDataSetPool::Take()
{
    if (!m_pFree) {
        Block* block = new Block;
        block->prevBlock = m_pBlocks;
        m_pBlocks = block;
        for (int i = 0; i < kBlockRecords; ++i)
            block->records[i].next = i + 1 < kBlockRecords ? &block->records[i + 1] : nullptr;
        m_pFree = &block->records[0];
    }
    CDataSet* set = m_pFree;
    m_pFree = set->next;
    set->Clear();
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
