#pragma once
// One rule: premises "variable = term" joined by AND, and one conclusion.
#include "fuzzy/MembershipFkt.h"

#include <string>
#include <vector>

struct RulePremise {
    std::wstring variable;
    std::wstring term;
    MSTerm* ref = nullptr; // set by the linkage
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

    MSTerm* conclusion = nullptr; // set by the linkage
    std::vector<RulePremise> premises;
    std::wstring name;
    std::wstring conclusionVariable;
    std::wstring conclusionTerm;
};

// In the header beside the membership degree it calls, for the driver step.
inline void Rule::Evaluate()
{
    double s = 1;
    for (RulePremise& p : premises) {
        if (!p.ref) continue;
        const double d = p.ref->GetMembership();
        p.ref->activation = d;
        if (d < s) s = d;
    }
    if (conclusion && s > conclusion->activation) conclusion->activation = s;
}
