/*
 * Offers tests two non-copyable scope guards over global state, one collecting status texts as the
 * program's message output and one changing the print precisions.
 */
#pragma once
// The status texts the plan view's tools show, and the drawing library's
// precisions those texts are printed with, held for a scope.
#include "program/core/AppHelpers.h"
#include "zeichna/document/LibSettings.h"

#include <string>
#include <vector>

class StatusTexts : public AppMessageOutput {
public:
    // Keep one object alive at a time: the destructor sets the output to null and does not bring
    // back an earlier one.
    StatusTexts() { SetAppMessageOutput(this); }
    ~StatusTexts() override { SetAppMessageOutput(nullptr); }
    StatusTexts(const StatusTexts&) = delete;
    StatusTexts& operator=(const StatusTexts&) = delete;

    bool SetStatusText(const std::wstring& text) override
    {
        texts.push_back(text);
        return true;
    }
    void ShowPopup(const std::wstring&) override {}
    std::wstring Last() const { return texts.empty() ? std::wstring() : texts.back(); }

    std::vector<std::wstring> texts;
};

class ScopedPrecisions {
public:
    // The initialisers read the old precisions before the body overwrites them, so the destructor
    // can restore them.
    ScopedPrecisions(int linear, int angular)
        : m_linear(Zeichna::GetLinearPrecision()), m_angular(Zeichna::GetAngularPrecision())
    {
        Zeichna::g_LibSettings.SetLinearPrecision(linear);
        Zeichna::g_LibSettings.SetAngularPrecision(angular);
    }
    ~ScopedPrecisions()
    {
        Zeichna::g_LibSettings.SetLinearPrecision(m_linear);
        Zeichna::g_LibSettings.SetAngularPrecision(m_angular);
    }
    ScopedPrecisions(const ScopedPrecisions&) = delete;
    ScopedPrecisions& operator=(const ScopedPrecisions&) = delete;

private:
    int m_linear, m_angular;
};
