#pragma once
// What a long import shows of its progress: a status dialog with a status
// text, a stage text, the file name and a progress bar, and whether the user
// asked to cancel. The program installs the dialog; without one, nothing is
// shown and nothing is cancelled.
#include <string>

namespace Zeichna {

class StatusProgress {
public:
    virtual ~StatusProgress() = default;
    virtual void Create(const std::wstring& status, const std::wstring& stage, const std::wstring& fileName) = 0;
    // fraction from 0 to 1
    virtual void SetProgress(float fraction, const std::wstring& stage) = 0;
    virtual bool IsCancelled() = 0;
    virtual void Destroy() = 0;
};

// The dialog imports use unless they are given one; not owned, null for none.
void SetDefaultStatusProgress(StatusProgress* progress);
StatusProgress* GetDefaultStatusProgress();

// Creates the dialog and destroys it again on every way out.
class ScopedStatusDialog {
public:
    ScopedStatusDialog(StatusProgress* progress, const std::wstring& status, const std::wstring& fileName)
        : m_pProgress(progress)
    {
        if (m_pProgress) m_pProgress->Create(status, std::wstring(), fileName);
    }
    ~ScopedStatusDialog()
    {
        if (m_pProgress) m_pProgress->Destroy();
    }
    ScopedStatusDialog(const ScopedStatusDialog&) = delete;
    ScopedStatusDialog& operator=(const ScopedStatusDialog&) = delete;

private:
    StatusProgress* m_pProgress;
};

} // namespace Zeichna
