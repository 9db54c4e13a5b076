#pragma once
// Cluster vectors into which rule generation condenses sample rows: the first
// rows set the vectors, every later row pulls its nearest vector a tenth of the
// way towards itself.
#include <cstdint>
#include <string>
#include <vector>

struct TestVector {
    int32_t length = 0;
    int32_t learnCnt = 0;
    std::vector<double> values;
};

class CTestArray {
public:
    CTestArray() = default;
    ~CTestArray();
    // Copies are deep: each array owns its own vectors.
    CTestArray(const CTestArray&) = default;
    CTestArray& operator=(const CTestArray&) = default;

    // c vectors of n zeros; 1, or 0 (empty list) when memory runs out.
    int Generate(int n, int c);
    void Init(int k, const double* values, int n);
    void Learn(const double* values, int n, std::wstring* protocol);
    double GetVal(int k, int i) const;
    void WriteArray(std::wstring* protocol) const;
    void FreeMem();

    int32_t GetLearnCnt() const { return m_learnCnt; }
    int GetCount() const { return static_cast<int>(m_vectors.size()); }

protected:
    // Number of the nearest vector plus 1, or 0 for an empty list.
    int GetClosestV(const double* values, int n, TestVector*& closest);

    int32_t m_learnCnt = 0;
    std::vector<TestVector> m_vectors;
};
