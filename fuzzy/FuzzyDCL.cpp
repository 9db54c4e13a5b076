/*
 * Runs a sample file through the rule base in one of two ways: learning condenses the rows into
 * cluster vectors and turns these into rules, test mode feeds each row to the inference and logs
 * the outputs. The file is opened and read afresh in each pass, while the vectors made in the
 * first pass go on learning in the later ones. Rule texts take the terms that fit a vector's
 * values best, so the variables have to be in the base beforehand. The report gathers in
 * m_protocol, which the first pass clears.
 */
#include "fuzzy/ExpertSystem.h"
#include "fuzzy/FuzzyLineReader.h"
#include "fuzzy/FuzzyText.h"

#include <algorithm>
#include <array>

using fuzzy_text::Format;

namespace {

// The working storage holds this many names and values a row.
constexpr int kMaxColumns = 20;
// Characters of a sample row's label, skipped before its values.
constexpr std::size_t kLabelLength = 9;

// Fields cut at every single blank: two blanks make an empty field.
std::vector<std::wstring_view> SplitFields(std::wstring_view text)
{
    std::vector<std::wstring_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(L' ', start);
        if (blank == std::wstring_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        // "1  2" gives "1", "" and "2". The empty field later parses as 0 and the 2 lands in the
        // third column, so columns must be parted by exactly one blank.
        fields.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

} // namespace

int ExpertSystem::FuzzyDCL(const char* path, int testMode, int vectors, int passes)
{
    if (!path) return 0;
    // Test mode changes no vectors, so a second pass would only repeat the report.
    if (testMode || passes < 1) passes = 1;

    for (int pass = 0; pass < passes; ++pass) {
        FilePtr file(std::fopen(path, "rb"));
        if (!file) {
            // A file that fails to open in a later pass leaves the report and the rules of the
            // earlier passes in place, though the result is 0.
            if (pass == 0) m_protocol.clear();
            return 0;
        }
        std::wstring line;
        ReadFuzzyLine(file.get(), line);
        const int nIn = fuzzy_text::ParseInt(line);
        ReadFuzzyLine(file.get(), line);
        const int nOut = fuzzy_text::ParseInt(line);
        // The counts come from the file: the names and values of a row must fit
        // the working storage.
        if (nIn < 0 || nOut < 0 || nIn + nOut > kMaxColumns) return 0;
        const int columns = nIn + nOut;
        // Generating again in a later pass would throw away what the vectors have learned.
        if (pass == 0) {
            m_protocol.clear();
            m_testArray.Generate(columns, vectors);
        }

        ReadFuzzyLine(file.get(), line);
        std::array<std::wstring, kMaxColumns> names;
        const std::size_t firstBlank = line.find(L' ');
        if (firstBlank != std::wstring::npos) {
            const auto fields = SplitFields(std::wstring_view(line).substr(firstBlank + 1));
            for (int i = 0; i < columns && i < static_cast<int>(fields.size()); ++i)
                names[i] = fields[i].substr(0, kMaxNameLength);
        }
        for (int i = 0; i < columns; ++i) m_protocol += Format("Name %3d: ", i) + names[i] + L"\r\n";

        std::array<double, kMaxColumns> row{};
        int r = 0;
        while (ReadFuzzyLine(file.get(), line)) {
            row.fill(0);
            // The label is measured after ReadFuzzyLine has dropped the bytes it does not keep. A
            // line with nothing behind its label still counts as a row of zeros.
            if (line.size() > kLabelLength) {
                const auto fields = SplitFields(std::wstring_view(line).substr(kLabelLength));
                for (int i = 0; i < columns && i < static_cast<int>(fields.size()); ++i)
                    row[i] = fuzzy_text::ParseDouble(fields[i]);
            }
            if (testMode) {
                for (int i = 0; i < nIn; ++i) SetInput(names[i], row[i]);
                Infere();
                for (int j = 0; j < nOut; ++j) {
                    double out = 0;
                    GetOutput(names[nIn + j], &out);
                    m_protocol += Format("%3d \t%10.3lf ", r, out);
                }
                // With 4 vectors and 2 passes, rows 0 to 3 set the vectors in the first pass and
                // are learned like the others in the second.
                m_protocol += L"\r\n";
            } else if (pass == 0 && r < vectors) {
                m_testArray.Init(r, row.data(), columns);
            } else {
                m_testArray.Learn(row.data(), columns, &m_protocol);
            }
            ++r;
        }

        if (!testMode) {
            m_testArray.WriteArray(&m_protocol);
            for (int m = 0; m < vectors; ++m) {
                std::wstring premises = Format("%2d: if ", m);
                for (int k = 0; k < nIn; ++k) {
                    MembershipFkt* fkt = GetMSFkt(names[k]);
                    // GetBestTerm sets the variable to the vector's value, so the input values
                    // held before the call are lost.
                    const std::wstring term = fkt ? fkt->GetBestTerm(m_testArray.GetVal(m, k)) : L"";
                    if (k > 0) premises += L" and ";
                    premises += names[k] + L" = " + term;
                }
                for (int j = 0; j < nOut; ++j) {
                    MembershipFkt* fkt = GetMSFkt(names[nIn + j]);
                    const std::wstring term = fkt ? fkt->GetBestTerm(m_testArray.GetVal(m, nIn + j)) : L"";
                    const std::wstring text = premises + L" then " + names[nIn + j] + L" = " + term;
                    m_protocol += text + L"\r\n";
                    AddRule(Format("%d", m), text);
                }
            }
        }
    }
    return 1;
}
