#pragma once
// The occupant solver's status window: what runs or is read, how far it has
// come, and a Cancel that the waiting loops ask for.
#include <type_traits>
#include <wx/dialog.h>

#include "kzvlib/ui/KZVProgressDlg.h"
#include "program/coupling/MadymoRun.h"

#include <memory>

class CMadymoStatus : public MadymoStatus {
public:
    ~CMadymoStatus() override { Close(); }

    // Made modeless without a parent, so that it stays over any window.
    void Show() override;
    void SetTexts(const std::wstring& first, const std::wstring& second) override;
    void SetProgress(int percent) override;
    void Close() override;
    void Pump() override;
    bool Cancelled() override;

    KZVLib::CKZVProgressDlg* GetDialog() const { return m_pDlg.get(); }

private:
    std::unique_ptr<KZVLib::CKZVProgressDlg> m_pDlg;
    bool m_bCancel = false;
};
