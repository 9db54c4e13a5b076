/*
 * Splits rule text into premises and a conclusion and builds text from them again. Parse fills in
 * names only; the pointers to terms stay null until the linkage sets them.
 */
#include "fuzzy/Rule.h"

#include "fuzzy/FuzzyText.h"
#include "fuzzy/MembershipFkt.h"

void Rule::Parse(const std::wstring& text)
{
    std::wstring upper = fuzzy_text::ToUpperAscii(text);
    for (wchar_t& c : upper)
        if (c == L'(' || c == L')') c = L' ';

    std::vector<std::wstring> tokens;
    std::size_t i = 0;
    while (i < upper.size()) {
        while (i < upper.size() && upper[i] == L' ') ++i;
        const std::size_t start = i;
        while (i < upper.size() && upper[i] != L' ') ++i;
        if (i > start) tokens.push_back(upper.substr(start, i - start));
    }

    std::size_t next = 0;
    // Gives an empty string past the end, so text that breaks off, such as "IF A =", leaves an
    // empty term.
    auto take = [&]() { return next < tokens.size() ? tokens[next++] : std::wstring(); };
    bool premiseMode = false;
    while (next < tokens.size()) {
        const std::wstring token = tokens[next++];
        if (token == L"IF" || token == L"AND") {
            // Premises are appended to those already there, so Parse expects a fresh rule.
            premises.push_back({take(), {}, nullptr});
            premiseMode = true;
        } else if (token == L"THEN") {
            conclusionVariable = take();
            premiseMode = false;
        } else if (token == L"=") {
            // The sign must stand between blanks: "IF A=X" yields a variable named "A=X" with no
            // term. Premise mode is only on after a premise was added, so back() has an element.
            if (premiseMode)
                premises.back().term = take();
            else
                conclusionTerm = take();
        }
    }
}

std::wstring Rule::Describe() const
{
    std::wstring out = name + L" : ";
    for (std::size_t i = 0; i < premises.size(); ++i) {
        out += i == 0 ? L"IF " : L" AND ";
        out += L"(" + premises[i].variable + L" = " + premises[i].term + L")";
    }
    out += L" THEN (" + conclusionVariable + L" = " + conclusionTerm + L")";
    return out;
}

std::wstring Rule::Text() const
{
    std::wstring out;
    for (std::size_t i = 0; i < premises.size(); ++i) {
        out += i == 0 ? L"IF " : L" AND ";
        out += premises[i].variable + L" = " + premises[i].term;
    }
    out += L" THEN " + conclusionVariable + L" = " + conclusionTerm;
    return out;
}
