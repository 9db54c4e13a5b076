#pragma once
// The records of one vehicle's history come from blocks of 20, or from one
// block of the size a history read from a file asks for, and go back to a
// free list; memory is released only with the pool.
#include "program/model/vehicle/DataSet.h"

#include <cstddef>
#include <cstdint>

class CDataSetPool {
public:
    static constexpr int kBlockRecords = 20;

    CDataSetPool() = default;
    CDataSetPool(const CDataSetPool&) = delete;
    CDataSetPool& operator=(const CDataSetPool&) = delete;
    ~CDataSetPool();

    // A zeroed record, not linked, with a serial number that no record of
    // any pool had before.
    CDataSet* Take();
    // Room for that many records taken next: what the free list lacks comes
    // in one block of that size instead of a block of 20 each time.
    void Reserve(int32_t count);
    // Back to the head of the free list.
    void Give(CDataSet* set);
    // The chain first .. last (linked through next) goes to the free list at once.
    void GiveChain(CDataSet* first, CDataSet* last);

    int BlockCount() const;

private:
    struct Block {
        Block* prevBlock = nullptr;
        int32_t records = 0; // records the block holds
        int32_t count = 0;   // records not yet handed out
        size_t mapped = 0;   // bytes of its own mapping; 0 for a block from the heap
    };
    static CDataSet* Records(Block* block);
    void AddBlock(int32_t records);

    CDataSet* m_pFree = nullptr;
    int64_t m_nFree = 0; // records on the free list
    Block* m_pBlocks = nullptr;
};
