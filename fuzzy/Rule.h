#pragma once
// One rule: premises "variable = term" joined by AND, and one conclusion.
#include <string>
#include <vector>

class MSTerm;

struct RulePremise {
    std::wstring variable;
    std::wstring term;
    MSTerm* ref = nullptr;   // set by the linkage
};

class Rule {
public:
    // Reads "IF a = x AND b = y THEN c = z" in any case; round brackets count
    // as blanks and unknown tokens are skipped.
    void Parse(const std::wstring& text);
    void Evaluate();
    // "name : IF (A = X) AND (B = Y) THEN (C = Z)"
    std::wstring Describe() const;
    // The rule text as the rule file holds it.
    std::wstring Text() const;

    MSTerm* conclusion = nullptr;   // set by the linkage
    std::vector<RulePremise> premises;
    std::wstring name;
    std::wstring conclusionVariable;
    std::wstring conclusionTerm;
};
