#pragma once
// A fuzzy rule base: linguistic variables with four-point terms, rules of
// AND-joined premises, min/max inference and centroid outputs. Names are held
// in upper case; failures are 0 results; rules that name unknown variables or
// terms are reported in "Konsistenzfehler" boxes through the message service.
#include "fuzzy/MembershipFkt.h"
#include "fuzzy/Rule.h"
#include "fuzzy/TestArray.h"
#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDC;

// Owner window of every box the library shows; one setting per process.
void SetFuzzyParent(void* window);

class ExpertSystem {
public:
    // What GetWord, GetInputStr and GetOutputStr assume of a caller's buffer
    // when it passes no size.
    static constexpr std::size_t kWordBufferSize = 256;
    // Longest name the rule file reader keeps; longer ones are cut.
    static constexpr std::size_t kMaxNameLength = 255;

    ExpertSystem() = default;
    ~ExpertSystem();
    // Copies are deep: the copy owns its own variables, rules and test vectors,
    // its rules linked to its own terms.
    ExpertSystem(const ExpertSystem& other);
    ExpertSystem& operator=(const ExpertSystem& other);

    int AddMSFkt(const std::wstring& variable, const std::wstring& term, double x1, double x2, double x3, double x4,
                 double y1, double y2, double y3, double y4);
    int AddRule(const std::wstring& name, const std::wstring& text);
    int DeleteRule(int16_t position);
    int SetInput(std::wstring_view variable, double value);
    void Infere();
    int GetOutput(std::wstring_view variable, double* value);

    int16_t GetNrOfMSFkts() const;
    int16_t GetNrOfRules() const;
    int GetRule(int16_t index, char* text) const;
    int GetNrOfInputs() const;
    int GetNrOfOutputs() const;
    void GetInputStr(int index, wchar_t* buffer, std::size_t capacity = kWordBufferSize) const;
    void GetOutputStr(int index, wchar_t* buffer, std::size_t capacity = kWordBufferSize) const;
    static int GetWordCnt(const std::wstring& text);
    static void GetWord(const std::wstring& text, int index, wchar_t* buffer, std::size_t capacity = kWordBufferSize);

    int ReadFromFile(const std::wstring& path);
    int WriteToFile(const std::wstring& path) const;

    // Rule generation from sample rows (learning) or a run of the base over
    // them (test mode); the report goes into the protocol text.
    int FuzzyDCL(const char* path, int testMode, int vectors, int passes);
    // One diagram per variable from the first'th on, at most three rows of
    // the device rectangle.
    void Visualize(Zeichna::DrawContext& dc, RECT rect, int16_t first) const;
    // The same diagrams on a device context, through a drawing context of
    // its own; a null device draws nothing.
    void Visualize(CDC* dc, RECT rect, int16_t first) const;

    const std::wstring& GetProtocol() const { return m_protocol; }

protected:
    int AddMSFkt(std::unique_ptr<MembershipFkt> fkt);
    int AddRule(std::unique_ptr<Rule> rule);
    // Parses and appends a rule without linking the base again: a reader
    // links once after its last rule, so each broken rule is shown once.
    int AppendRule(const std::wstring& name, const std::wstring& text);
    MembershipFkt* GetMSFkt(const std::wstring& name) const;
    // The variable whose name equals the given one upper-cased, found without
    // building the upper-cased copy: a driver step looks names up every time.
    MembershipFkt* FindVariable(std::wstring_view name) const;
    int SetupRuleLinkage();
    void FreeRuleBase();
    void FreeMShipBase();

    std::vector<std::unique_ptr<Rule>> m_rules;
    std::vector<std::unique_ptr<MembershipFkt>> m_variables;
    int32_t m_linked = 0;
    CTestArray m_testArray;
    std::wstring m_outputs;
    std::wstring m_inputs;
    std::wstring m_protocol;
};
