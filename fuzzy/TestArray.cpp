/*
 * Condenses sample rows into a fixed number of vectors. Generate makes them as zeros, Init gives
 * them their start values, and Learn finds the nearest one and moves it towards the row; GetVal
 * and WriteArray then read the result. m_learnCnt counts the learned rows of the whole array,
 * learnCnt those of a single vector. Rows and vectors of different length are handled over the
 * shorter one.
 */
#include "fuzzy/TestArray.h"

#include "fuzzy/FuzzyText.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

using fuzzy_text::Format;

CTestArray::~CTestArray()
{
    FreeMem();
}

int CTestArray::Generate(int n, int c)
{
    FreeMem();
    // No vectors asked for is a success with an empty list, not a failure.
    if (c <= 0) return 1;
    const int length = std::max(n, 0);
    try {
        m_vectors.reserve(static_cast<std::size_t>(c));
        for (int k = 0; k < c; ++k) {
            TestVector v;
            v.length = length;
            v.values.assign(static_cast<std::size_t>(length), 0.0);
            m_vectors.push_back(std::move(v));
        }
    } catch (const std::bad_alloc&) {
        FreeMem();
        // reserve throws this instead of bad_alloc when the count exceeds what a vector can ever
        // hold.
        return 0;
    } catch (const std::length_error&) {
        FreeMem();
        return 0;
    }
    return 1;
}

void CTestArray::Init(int k, const double* values, int n)
{
    // Each call restarts the total, even one with an index out of range, so the start values
    // belong before the first Learn.
    m_learnCnt = 0;
    if (k < 0 || k >= GetCount() || !values) return;
    TestVector& v = m_vectors[static_cast<std::size_t>(k)];
    const int count = std::min(n, v.length);
    for (int i = 0; i < count; ++i) v.values[static_cast<std::size_t>(i)] = values[i];
}

int CTestArray::GetClosestV(const double* values, int n, TestVector*& closest)
{
    closest = nullptr;
    int chosen = -1;
    double best = 1e30;
    for (int k = 0; k < GetCount(); ++k) {
        TestVector& v = m_vectors[static_cast<std::size_t>(k)];
        const int count = std::min(n, v.length);
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            const double diff = values[i] - v.values[static_cast<std::size_t>(i)];
            sum += diff * diff;
        }
        const double d = std::sqrt(sum);
        // The second condition takes the first vector even when its distance is not below 1e30, so
        // a filled list always yields one. On a tie the earlier vector stays.
        if (d < best || !closest) {
            closest = &v;
            chosen = k;
            best = d;
        }
    }
    return chosen + 1;
}

void CTestArray::Learn(const double* values, int n, std::wstring* protocol)
{
    TestVector* v = nullptr;
    const int number = values ? GetClosestV(values, n, v) : 0;
    std::wstring message;
    if (!v) {
        message = L"Failed to find closest Test vector\r\n";
    } else {
        // Reports only every tenth learned row: 0, 10, 20 and so on. The vector number counts from
        // 1 here, but from 0 in WriteArray.
        if (m_learnCnt % 10 == 0) message = Format("%5d Vector %4d learned\r\n", m_learnCnt, number);
        ++m_learnCnt;
        ++v->learnCnt;
        const int count = std::min(n, v->length);
        for (int i = 0; i < count; ++i) {
            double& x = v->values[static_cast<std::size_t>(i)];
            // A value of 10 pulled by samples of 20 goes to 11, then to 11.9.
            x = x + (values[i] - x) * 0.1;
        }
    }
    if (protocol) *protocol += message;
}

double CTestArray::GetVal(int k, int i) const
{
    // Indexes outside the array read as 0, so rule generation still gets values when Generate ran
    // out of memory.
    if (k < 0 || k >= GetCount()) return 0;
    const TestVector& v = m_vectors[static_cast<std::size_t>(k)];
    if (i < 0 || i >= v.length) return 0;
    return v.values[static_cast<std::size_t>(i)];
}

void CTestArray::WriteArray(std::wstring* protocol) const
{
    if (!protocol) return;
    const std::wstring rule(32, L'-');
    *protocol += rule + L"\r\nTestvectors:\r\n" + rule + L"\r\n";
    for (int k = 0; k < GetCount(); ++k) {
        const TestVector& v = m_vectors[static_cast<std::size_t>(k)];
        std::wstring values;
        for (double x : v.values) values += Format("%10.3lf ", x);
        *protocol += Format("%3d: LearnCnt: %5d ", k, v.learnCnt) + values + L"\r\n";
    }
    *protocol += rule + L"\r\n";
}

void CTestArray::FreeMem()
{
    m_vectors.clear();
    m_learnCnt = 0;
}
