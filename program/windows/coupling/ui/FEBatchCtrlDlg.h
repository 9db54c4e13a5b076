#pragma once
// Runs a list of finite-element model files one after another to their end,
// in a worker thread, with the library's progress lines in a list. The
// worker reaches the dialog's controls only through CallAfter.
#include "kzvlib/ui/KZVDialog.h"
#include "program/model/coupling/FEData.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class wxButton;
class wxChoice;
namespace KZVLib {
class CKZVListCtrl;
}

class CFEBatchCtrlDlg : public KZVLib::CKZVDialog {
public:
    enum : int {
        IDD = 7333,
        IDC_FILES = 1809,
        IDC_THREADS = 1810,
        IDC_PROGRESS = 1811,
        IDC_ADD = 1812,
        IDC_REMOVE = 1638,
        IDC_START = 1636,
    };

    explicit CFEBatchCtrlDlg(wxWindow* parent = nullptr);
    // Stops a run that is still going and waits for it.
    ~CFEBatchCtrlDlg() override;

    // Modal through ui::RunModal, so window tests can answer it; IDOK or IDCANCEL.
    int DoModal();
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // Refused while a batch runs.
    void OnOK() override;
    void OnCancel() override;

    // Add: a file dialog; the chosen path becomes a row with the status "-".
    void OnAdd();
    void AddFile(const std::wstring& path);
    // Deletes the first selected row.
    void OnRemove();
    // Starts the batch, or while it runs asks it to stop at its next output.
    void OnStart();
    bool IsRunning() const { return m_bRunning; }

    // The thread count of a processor choice: 0 is every processor.
    static int ThreadCount(int choice);
    // A progress line: tab-separated fields, an empty last one dropped.
    static std::vector<std::wstring> SplitStatusLine(const std::string& line);
    // From the worker: posts the line as a progress row; false once stopped.
    bool OnStatusLine(const std::string& line);

    // Tests build their own models.
    void SetModelFactory(FEModelFactory factory) { m_Factory = factory; }

    KZVLib::CKZVListCtrl* GetFileList() const { return m_pFiles; }
    KZVLib::CKZVListCtrl* GetProgressList() const { return m_pProgress; }
    wxButton* GetStartButton() const { return m_pStart; }
    wxButton* GetOkButton() const { return m_pOk; }
    wxButton* GetCancelButton() const { return m_pCancel; }

    // The processor choice: the combo box's index, 0 "auto".
    int m_nProcessors = 0;

private:
    void RunBatch(std::vector<std::wstring> paths, int threads);
    void SetRunning(bool running);
    void SetStatus(int row, const std::wstring& status);
    void AppendProgressRow(std::vector<std::wstring> fields);
    void Finished();
    void Join();

    KZVLib::CKZVListCtrl* m_pFiles = nullptr;
    KZVLib::CKZVListCtrl* m_pProgress = nullptr;
    wxChoice* m_pThreads = nullptr;
    wxButton* m_pStart = nullptr;
    wxButton* m_pAdd = nullptr;
    wxButton* m_pRemove = nullptr;
    wxButton* m_pOk = nullptr;
    wxButton* m_pCancel = nullptr;
    std::thread m_Worker;
    std::atomic<bool> m_bStop{false};
    bool m_bRefused = false; // the worker's: the running model was told to stop
    bool m_bRunning = false;
    FEModelFactory m_Factory = nullptr;
};

// The one open batch dialog, else null.
extern CFEBatchCtrlDlg* g_pFEBatchCtrlDlg;

// The status function of every batch model; false stops the model.
bool FEBatchStatusCallback(const std::string& line);

// The window's batch command: runs the dialog modally.
int RunFEBatchDialog(wxWindow* parent);
