#pragma once
// The small modeless window that shows a solver run or the reading of a large
// kinematics file: which case or step, the model or time, the progress, and a
// Cancel that stops the run. The window is made when shown, so the program can
// keep one for its whole life.
#include "program/model/coupling/MadymoRun.h"

class wxDialog;
class wxGauge;
class wxStaticText;
class wxWindow;

class CMadymoStatus : public MadymoStatus {
public:
    explicit CMadymoStatus(wxWindow* parent = nullptr) : m_pParent(parent) {}
    ~CMadymoStatus() override { Close(); }
    CMadymoStatus(const CMadymoStatus&) = delete;
    CMadymoStatus& operator=(const CMadymoStatus&) = delete;

    void Show() override;
    void SetTexts(const std::wstring& first, const std::wstring& second) override;
    void SetProgress(int percent) override;
    void Close() override;
    void Pump() override;
    bool Cancelled() override { return m_bCancelled; }

    // Null while not shown.
    wxDialog* GetWindow() const { return m_pDialog; }
    int GetProgress() const;

private:
    wxWindow* m_pParent;
    wxDialog* m_pDialog = nullptr;
    wxStaticText* m_pFirst = nullptr;
    wxStaticText* m_pSecond = nullptr;
    wxGauge* m_pProgress = nullptr;
    bool m_bCancelled = false;
};
