#pragma once
// The records of one vehicle's history come from blocks of 20 and go back to
// a free list; memory is released only with the pool.
#include "program/vehicle/DataSet.h"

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
    // Back to the head of the free list.
    void Give(CDataSet* set);
    // The chain first .. last (linked through next) goes to the free list at once.
    void GiveChain(CDataSet* first, CDataSet* last);

    int BlockCount() const;

private:
    struct Block {
        Block* prevBlock = nullptr;
        int32_t count = kBlockRecords;
        CDataSet records[kBlockRecords];
    };

    CDataSet* m_pFree = nullptr;
    Block* m_pBlocks = nullptr;
};
