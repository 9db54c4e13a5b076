#pragma once
// Progress of a long operation on the GUI thread: the library's own dialog
// with three lines, a bar and Cancel, and the toolkit's progress dialog with
// the remaining-time estimate. While one is open, closes of other windows
// and document-destroying commands wait for the operation.
#include "platform/ui/Operation.h"

#include <wx/weakref.h>

#include <cstdint>
#include <memory>
#include <string>

class wxDialog;
class wxGauge;
class wxProgressDialog;
class wxWindow;

namespace KZVLib {

class CKZVProgressDlg {
public:
    // Made and shown at once.
    explicit CKZVProgressDlg(wxWindow* parent);
    ~CKZVProgressDlg();
    CKZVProgressDlg(const CKZVProgressDlg&) = delete;
    CKZVProgressDlg& operator=(const CKZVProgressDlg&) = delete;

    void SetProgress(float fraction);
    float GetProgress() const { return m_fProgress; }
    // Writes the three texts and the bar.
    void UpdateFields();
    // Lets pending events run through the one pump, then tells whether the
    // user cancelled.
    int GetCancelState();
    void OnCancel() { m_bCancel = 1; }
    void DestroyWindow();
    wxDialog* GetWindow() const { return m_window.get(); }
    int GetBarPosition() const;

    std::wstring m_strStatus;
    std::wstring m_strTime;
    std::wstring m_strFileName;
    int m_bCancel = 0;
    float m_fProgress = 0;

private:
    wxWeakRef<wxDialog> m_window;
    wxGauge* m_ctrlProgress = nullptr;
    std::unique_ptr<ui::OperationScope> m_operation;
};

class CKZVIProgressDlg {
public:
    CKZVIProgressDlg(wxWindow* owner, std::wstring title, std::wstring line1);
    ~CKZVIProgressDlg();
    CKZVIProgressDlg(const CKZVIProgressDlg&) = delete;
    CKZVIProgressDlg& operator=(const CKZVIProgressDlg&) = delete;

    int ShowWindow(int show);
    void SetLine(int line, const std::wstring& text);
    // 0, or 1 once the user has cancelled.
    int SetProgress(uint32_t completed, uint32_t total);
    void SetRange32(uint32_t lower, uint32_t upper)
    {
        m_nLower = lower;
        m_nUpper = upper;
    }
    int SetStep(uint32_t step)
    {
        m_nStep = step;
        return 0;
    }
    // Shows the position out of the upper bound; the stored one stays.
    int SetPos(uint32_t position);
    void IncProgress();
    int StepIt()
    {
        IncProgress();
        return 0;
    }
    uint32_t GetShownPosition() const { return m_shown; }
    bool IsCancelled() const { return m_cancelled; }

    uint32_t m_nLower = 0;
    uint32_t m_nUpper = 100;
    uint32_t m_nPos = 0;
    uint32_t m_nStep = 1;

private:
    void Show(uint32_t position, uint32_t total);

    wxWeakRef<wxProgressDialog> m_dialog;
    std::wstring m_lines[3];
    uint32_t m_shown = 0;
    bool m_cancelled = false;
    std::unique_ptr<ui::OperationScope> m_operation;
};

} // namespace KZVLib
