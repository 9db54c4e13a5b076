#pragma once
// The lines of a multibody definition file as its readers take them: whole,
// trimmed, with CR LF or LF endings, and with the numbers scanned from the
// start of each line in the C locale.
#include <cstdint>
#include <cstdio>
#include <string>

class MBDefinitionLines {
public:
    explicit MBDefinitionLines(FILE* file);

    // The next line; false when the file has ended before it.
    bool Next();
    // Lines whose contents no reader uses.
    bool Skip(int count = 1);
    const std::string& Text() const { return m_line; }
    std::wstring Name() const;
    // Bytes not read yet: no count may announce more lines than these hold.
    uint64_t Remaining() const;

    // Up to n numbers from the start of the line, as scanf reads "%lf %lf ..."
    // or "%d %d ...": each one read is stored, the others keep their values.
    // Returns how many were read.
    int Doubles(double* v, int n) const;
    int Ints(int32_t* v, int n) const;
    // The leading integer of the line, 0 when there is none.
    int32_t LeadingInt() const;

private:
    FILE* m_file;
    uint64_t m_size = 0;
    std::string m_line;
};
