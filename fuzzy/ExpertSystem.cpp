/*
 * Keeps a base of fuzzy variables with their terms and a base of rules, and runs the rules over
 * them. Rules name their terms in text; linking looks the names up and stores plain pointers into
 * the terms that the variables own. A run is SetInput for the inputs, then Infere, then GetOutput,
 * and all three do nothing useful until the last linking has succeeded. Because of those pointers,
 * variables have to exist before the rules that name them are linked, and have to outlive them.
 */
#include "fuzzy/ExpertSystem.h"

#include "fuzzy/FuzzyText.h"
#include "platform/fw/MessageService.h"

#include <new>

using fuzzy_text::ToUpperAscii;

namespace {
// One window for all expert systems, used as the parent of the message about a broken rule. It is
// null until SetFuzzyParent is called.
void* g_fuzzyParent = nullptr;
}

void SetFuzzyParent(void* window)
{
    g_fuzzyParent = window;
}

// Rules go first, since they point into the terms of the variables.
ExpertSystem::~ExpertSystem()
{
    FreeRuleBase();
    FreeMShipBase();
}

ExpertSystem::ExpertSystem(const ExpertSystem& other)
{
    *this = other;
}

ExpertSystem& ExpertSystem::operator=(const ExpertSystem& other)
{
    // Without this test, assigning an object to itself would empty the very lists it is about to
    // copy.
    if (this == &other) return *this;
    FreeRuleBase();
    FreeMShipBase();
    for (const auto& v : other.m_variables) {
        auto copy = std::make_unique<MembershipFkt>();
        copy->value = v->value;
        copy->lower = v->lower;
        copy->upper = v->upper;
        copy->name = v->name;
        // The terms become new objects at new addresses, which is why the rules' pointers have to
        // be looked up again below.
        for (const auto& t : v->terms) copy->terms.push_back(std::make_unique<MSTerm>(*t));
        m_variables.push_back(std::move(copy));
    }
    // A reference was set by looking the names up, so the same lookup in the
    // copy finds the copy's own term.
    auto resolve = [this](const std::wstring& variable, const std::wstring& term) -> MSTerm* {
        const MembershipFkt* fkt = GetMSFkt(variable);
        return fkt ? fkt->GetTerm(term) : nullptr;
    };
    for (const auto& r : other.m_rules) {
        // The copied rule still points at the other system's terms. Set pointers are replaced by
        // the copy's own; null ones stay null, so an unlinked rule remains unlinked.
        auto copy = std::make_unique<Rule>(*r);
        for (RulePremise& p : copy->premises)
            if (p.ref) p.ref = resolve(p.variable, p.term);
        if (copy->conclusion) copy->conclusion = resolve(copy->conclusionVariable, copy->conclusionTerm);
        m_rules.push_back(std::move(copy));
    }
    m_linked = other.m_linked;
    m_testArray = other.m_testArray;
    m_outputs = other.m_outputs;
    m_inputs = other.m_inputs;
    m_protocol = other.m_protocol;
    return *this;
}

// Adds a term, creating its variable on first mention. Names are raised to upper case, so "speed"
// with "low" and then "Speed" with "high" give one variable SPEED with two terms. Returns 0 when
// the term is refused or memory runs out.
int ExpertSystem::AddMSFkt(const std::wstring& variable, const std::wstring& term, double x1, double x2, double x3,
                           double x4, double y1, double y2, double y3, double y4)
{
    const std::wstring varName = ToUpperAscii(variable);
    const std::wstring termName = ToUpperAscii(term);
    const double xs[4] = {x1, x2, x3, x4};
    const double ys[4] = {y1, y2, y3, y4};
    if (MembershipFkt* fkt = GetMSFkt(varName)) return fkt->AddTerm(termName, xs, ys) ? 1 : 0;
    try {
        auto fkt = std::make_unique<MembershipFkt>();
        fkt->name = varName;
        // Leaving here drops the new variable, so none is stored without a term.
        if (!fkt->AddTerm(termName, xs, ys)) return 0;
        return AddMSFkt(std::move(fkt));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Stores the variable as it is. Its name must already be in upper case, because the lookups
// compare against the stored form.
int ExpertSystem::AddMSFkt(std::unique_ptr<MembershipFkt> fkt)
{
    try {
        m_variables.push_back(std::move(fkt));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int ExpertSystem::AddRule(const std::wstring& name, const std::wstring& text)
{
    if (!AppendRule(name, text)) return 0;
    // The whole base is linked again after each rule. A rule that names an unknown term stays in
    // the list and turns m_linked to 0, which stops inference for the other rules too.
    m_linked = SetupRuleLinkage();
    if (!m_linked) fw::ShowMessage(L"Konsistenzfehler", fw::MB_OK, L"Error");
    return m_linked;
}

// Adds the rule without linking it and leaves m_linked as it was. The public way that also links
// is AddRule with name and text.
int ExpertSystem::AppendRule(const std::wstring& name, const std::wstring& text)
{
    try {
        auto rule = std::make_unique<Rule>();
        rule->name = name;
        rule->Parse(text);
        return AddRule(std::move(rule));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ExpertSystem::AddRule(std::unique_ptr<Rule> rule)
{
    try {
        m_rules.push_back(std::move(rule));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int ExpertSystem::DeleteRule(int16_t position)
{
    // A position outside the list removes nothing and still gives 1.
    if (position >= 0 && static_cast<std::size_t>(position) < m_rules.size()) m_rules.erase(m_rules.begin() + position);
    return 1;
}

MembershipFkt* ExpertSystem::GetMSFkt(const std::wstring& name) const
{
    for (const auto& v : m_variables)
        if (v->name == name) return v.get();
    return nullptr;
}

// Goes on after a failure, so one pass reports every broken rule and still links what can be
// found. An empty rule base counts as consistent and gives 1.
int ExpertSystem::SetupRuleLinkage()
{
    auto find = [this](const std::wstring& variable, const std::wstring& term) -> MSTerm* {
        const MembershipFkt* fkt = GetMSFkt(variable);
        return fkt ? fkt->GetTerm(term) : nullptr;
    };
    int result = 1;
    for (const auto& rule : m_rules) {
        bool broken = false;
        for (RulePremise& p : rule->premises) {
            if (MSTerm* t = find(p.variable, p.term))
                p.ref = t;
            else
                broken = true;
        }
        if (MSTerm* t = find(rule->conclusionVariable, rule->conclusionTerm))
            rule->conclusion = t;
        else
            broken = true;
        if (broken) {
            fw::ShowMessage(rule->Describe(), fw::MB_OK, L"Konsistenzfehler", g_fuzzyParent);
            result = 0;
        }
    }
    return result;
}

void ExpertSystem::FreeRuleBase()
{
    m_rules.clear();
}

void ExpertSystem::FreeMShipBase()
{
    m_variables.clear();
}

// Compares in place without building an upper-case copy of the name. Lengths are checked first, so
// the character loop cannot run past the stored name.
MembershipFkt* ExpertSystem::FindVariable(std::wstring_view name) const
{
    // Stored names are upper case already, so only the caller's side is raised.
    const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    for (const auto& v : m_variables) {
        const std::wstring& stored = v->name;
        if (stored.size() != name.size()) continue;
        std::size_t i = 0;
        while (i < name.size() && upper(name[i]) == stored[i]) ++i;
        if (i == name.size()) return v.get();
    }
    return nullptr;
}

int ExpertSystem::SetInput(std::wstring_view variable, double value)
{
    if (!m_linked) return 0;
    MembershipFkt* fkt = FindVariable(variable);
    if (!fkt) return 0;
    fkt->SetValue(value);
    return 1;
}

void ExpertSystem::Infere()
{
    if (!m_linked) return;
    // Every variable is cleared before the first rule runs, so activations from the previous run
    // do not mix with the new ones.
    for (auto& v : m_variables) v->ResetActivation();
    for (auto& r : m_rules) r->Evaluate();
}

int ExpertSystem::GetOutput(std::wstring_view variable, double* value)
{
    // The result is set to 0 before the checks, so the caller has a defined value even when 0 is
    // returned. A null pointer is accepted.
    if (value) *value = 0;
    if (!m_linked) return 0;
    MembershipFkt* fkt = FindVariable(variable);
    if (!fkt) return 0;
    const double v = fkt->Defuzzify();
    if (value) *value = v;
    return 1;
}

int16_t ExpertSystem::GetNrOfMSFkts() const
{
    return static_cast<int16_t>(m_variables.size());
}

int16_t ExpertSystem::GetNrOfRules() const
{
    return static_cast<int16_t>(m_rules.size());
}

int ExpertSystem::GetRule(int16_t, char*) const
{
    return 0;
}

int ExpertSystem::GetNrOfInputs() const
{
    return GetWordCnt(m_inputs);
}

int ExpertSystem::GetNrOfOutputs() const
{
    return GetWordCnt(m_outputs);
}

void ExpertSystem::GetInputStr(int index, wchar_t* buffer, std::size_t capacity) const
{
    GetWord(m_inputs, index, buffer, capacity);
}

void ExpertSystem::GetOutputStr(int index, wchar_t* buffer, std::size_t capacity) const
{
    GetWord(m_outputs, index, buffer, capacity);
}

// Counts blanks plus one, so "A  B" with two blanks gives 3. That agrees with GetWord, which
// yields an empty word for index 1 there.
int ExpertSystem::GetWordCnt(const std::wstring& text)
{
    if (text.empty()) return 0;
    int blanks = 0;
    for (wchar_t c : text)
        if (c == L' ') ++blanks;
    return blanks + 1;
}

// Steps over index blanks to find the word: in "TEMP FLOW", index 1 starts at 5. A negative index
// or one past the last word gives an empty result.
void ExpertSystem::GetWord(const std::wstring& text, int index, wchar_t* buffer, std::size_t capacity)
{
    std::size_t start = 0;
    for (int i = 0; i < index && start != std::wstring::npos; ++i) {
        start = text.find(L' ', start);
        if (start != std::wstring::npos) ++start;
    }
    std::wstring_view word;
    if (index >= 0 && start != std::wstring::npos) {
        const std::size_t end = text.find(L' ', start);
        word = std::wstring_view(text).substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    }
    // Words are split at blanks alone, so tabs and line ends can still cling to a word and are
    // stripped here.
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (!word.empty() && blank(word.front())) word.remove_prefix(1);
    while (!word.empty() && blank(word.back())) word.remove_suffix(1);
    fuzzy_text::CopyBounded(word, buffer, capacity);
}
