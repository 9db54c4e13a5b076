#pragma once
// The small modeless window that shows a solver run: which case, the model,
// the progress of a long read, and a Cancel that stops the run.
#include "program/coupling/MadymoRun.h"

class wxDialog;
class wxGauge;
class wxStaticText;
class wxWindow;

class CMadymoStatus : public MadymoStatus {
public:
    explicit CMadymoStatus(wxWindow* parent);
    ~CMadymoStatus() override;
    CMadymoStatus(const CMadymoStatus&) = delete;
    CMadymoStatus& operator=(const CMadymoStatus&) = delete;

    void Show() override;
    void SetTexts(const std::wstring& first, const std::wstring& second) override;
    void SetProgress(int percent) override;
    void Close() override;
    void Pump() override;
    bool Cancelled() override { return m_bCancelled; }

    wxDialog* GetWindow() const { return m_pDialog; }

private:
    wxDialog* m_pDialog;
    wxStaticText* m_pFirst;
    wxStaticText* m_pSecond;
    wxGauge* m_pProgress;
    bool m_bCancelled = false;
};
