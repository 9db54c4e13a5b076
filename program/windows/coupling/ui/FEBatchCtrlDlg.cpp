/*
 * Runs a list of model files one after another on a worker thread while the dialog stays
 * responsive. OnStart copies the paths and starts RunBatch, which builds a model for each file and
 * sends every change of the lists to the window's thread through CallAfter. Stopping is a request:
 * m_bStop is set, and the model learns of it through its cancel check or the result of the status
 * callback. RunBatch finally queues Finished, which joins the thread and enables the controls
 * again. The order of the file rows must not change during a run, because the worker names them by
 * number.
 */
#include "program/windows/coupling/ui/FEBatchCtrlDlg.h"

#include "kzvlib/TokenEx.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <omp.h>

// FEBatchStatusCallback is a plain function without a pointer to the dialog, so it finds the
// dialog here.
CFEBatchCtrlDlg* g_pFEBatchCtrlDlg = nullptr;

namespace {

std::wstring Wide(const std::string& text)
{
    return wxString::FromUTF8(text).ToStdWstring();
}

// The default for m_Factory, through which RunBatch gets each of its models.
std::unique_ptr<run::ModelSmp> LibraryModel(int threads, const std::string& path)
{
    return std::make_unique<run::ModelSmp>(threads, path);
}

} // namespace

CFEBatchCtrlDlg::CFEBatchCtrlDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD, parent), m_Factory(LibraryModel)
{
    SetTitle("ID_2815 Batch run");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pFiles =
        new KZVLib::CKZVListCtrl(this, IDC_FILES, wxDefaultPosition, wxSize(380, 160), wxLC_REPORT | wxLC_SINGLE_SEL);
    // A row's place is the run's number for it.
    m_pFiles->Bind(wxEVT_LIST_COL_CLICK, [](wxListEvent&) {});
    top->Add(m_pFiles, 1, wxEXPAND | wxALL, 4);
    auto* side = new wxBoxSizer(wxVERTICAL);
    m_pAdd = new wxButton(this, ui::ToWindowId(IDC_ADD), "ID_2818 Add");
    m_pRemove = new wxButton(this, ui::ToWindowId(IDC_REMOVE), "ID_2819 Remove");
    side->Add(m_pAdd, 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(m_pRemove, 0, wxEXPAND);
    top->Add(side, 0, wxALL, 4);
    column->Add(top, 1, wxEXPAND);
    auto* start = new wxBoxSizer(wxHORIZONTAL);
    start->Add(new wxStaticText(this, wxID_ANY, "ID_2816 Processors:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_pThreads = new wxChoice(this, ui::ToWindowId(IDC_THREADS));
    start->Add(m_pThreads, 0, wxRIGHT, 8);
    m_pStart = new wxButton(this, ui::ToWindowId(IDC_START), "ID_2817 Start");
    start->Add(m_pStart);
    start->AddStretchSpacer();
    m_pOk = new wxButton(this, wxID_OK, "OK");
    m_pCancel = new wxButton(this, wxID_CANCEL, "Cancel");
    start->Add(m_pOk, 0, wxLEFT, 4);
    start->Add(m_pCancel, 0, wxLEFT, 4);
    column->Add(start, 0, wxEXPAND | wxALL, 4);
    m_pProgress = new KZVLib::CKZVListCtrl(this, IDC_PROGRESS, wxDefaultPosition, wxSize(520, 140), wxLC_REPORT);
    m_pProgress->Bind(wxEVT_LIST_COL_CLICK, [](wxListEvent&) {});
    column->Add(m_pProgress, 0, wxEXPAND | wxALL, 4);
    SetSizerAndFit(column);
    // Closing is the same as OK or Cancel: not while a batch runs.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // SetRunning disables the OK button for the length of a batch, so its state tells whether
        // one is running. A close that cannot be vetoed goes through, and the destructor then
        // stops the worker.
        if (!m_pOk->IsEnabled() && e.CanVeto()) {
            e.Veto();
            return;
        }
        e.Skip();
    });
    ui::KeepPlacement(this, "CFEBatchCtrlDlg");
    g_pFEBatchCtrlDlg = this;
}

// The flag comes before Join, which would otherwise wait for all remaining files. Joining is
// required, since destroying a joinable std::thread ends the program. The global is cleared last
// because the worker's callback reads it until the thread has ended.
CFEBatchCtrlDlg::~CFEBatchCtrlDlg()
{
    m_bStop = true;
    Join();
    if (g_pFEBatchCtrlDlg == this) g_pFEBatchCtrlDlg = nullptr;
}

int CFEBatchCtrlDlg::DoModal()
{
    return ui::FromWindowId(ui::RunModal(*this));
}

int CFEBatchCtrlDlg::OnInitDialog()
{
    // The controls outlive one showing of the dialog, so columns and choices are added only the
    // first time.
    if (m_pFiles->GetColumnCount() == 0) {
        m_pFiles->InsertColumn(0, L"Name");
        m_pFiles->InsertColumn(1, L"Status");
        m_pFiles->SetOptWidth(0, 0);
        m_pFiles->SetOptWidth(1, 1);
        static const wchar_t* const headings[] = {L"Simulation time", L"Elapsed time", L"Remaining time",
                                                  L"Remaining time",  L"Time step",    L"Est. total time"};
        for (int i = 0; i < 6; ++i) {
            m_pProgress->InsertColumn(i, headings[i]);
            m_pProgress->SetOptWidth(i, 1);
        }
        // With "auto" at index 0, the index of every other entry equals its number of threads.
        m_pThreads->Append("auto");
        for (int i = 1; i <= 16; ++i) m_pThreads->Append(wxString::Format("%d", i));
    }
    m_nProcessors = 0;
    KZVLib::CKZVDialog::OnInitDialog();
    return 1;
}

void CFEBatchCtrlDlg::DoDataExchange(ui::DataExchange* pDX)
{
    ui::DDX_CBIndex(pDX, IDC_THREADS, m_nProcessors);
}

bool CFEBatchCtrlDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code != ui::BN_CLICKED) return false;
    switch (id) {
    case IDC_ADD: OnAdd(); return true;
    case IDC_REMOVE: OnRemove(); return true;
    case IDC_START: OnStart(); return true;
    default: return false;
    }
}

void CFEBatchCtrlDlg::OnOK()
{
    // Tested here as well, so that a request that does not come from the button cannot close the
    // dialog during a batch.
    if (m_pOk->IsEnabled()) KZVLib::CKZVDialog::OnOK();
}

void CFEBatchCtrlDlg::OnCancel()
{
    if (m_pCancel->IsEnabled()) KZVLib::CKZVDialog::OnCancel();
}

void CFEBatchCtrlDlg::OnAdd()
{
    if (m_bRunning) return;
    KZVLib::CKZVFileDialog dialog(1, L".in", L"", KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_FILEMUSTEXIST,
                                  L"FE input file (*.in)|*.in||", this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = ui::ChosenPath(dialog);
    if (!path.empty()) AddFile(path);
}

// The same path may be added twice; it then has two rows and runs twice.
void CFEBatchCtrlDlg::AddFile(const std::wstring& path)
{
    const int row = m_pFiles->AddString(path);
    m_pFiles->SetCellText(row, 1, L"-");
    m_pFiles->SetOptWidth(0, 0);
}

void CFEBatchCtrlDlg::OnRemove()
{
    // Deleting a row would shift those below it, and the worker's row numbers would point to the
    // wrong files.
    if (m_bRunning) return;
    const int row = m_pFiles->GetCurSel();
    if (row >= 0) m_pFiles->DeleteRow(row);
}

int CFEBatchCtrlDlg::ThreadCount(int choice)
{
    // Choice 4 gives 4 threads. Choice 0, "auto", and a negative index for no choice give the
    // number of processors, at least 1.
    return choice > 0 ? choice : std::max(1, omp_get_num_procs());
}

std::vector<std::wstring> CFEBatchCtrlDlg::SplitStatusLine(const std::string& line)
{
    std::vector<std::wstring> fields;
    KZVLib::CTokenEx().Split(Wide(line), L"\t", fields, 1);
    return fields;
}

// One button both starts and stops. During a run it only sets the flag and returns; the controls
// change back when Finished arrives.
void CFEBatchCtrlDlg::OnStart()
{
    if (m_bRunning) {
        // The running model stops within a tenth of a second of its work.
        m_bStop = true;
        return;
    }
    if (!UpdateData(true)) return;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker
    // must be joined first.
    Join();
    std::vector<std::wstring> paths;
    // The worker gets its own copy of the paths, because the list control may be used only on the
    // window's thread.
    for (int i = 0; i < m_pFiles->GetRowCount(); ++i) paths.push_back(m_pFiles->GetCellText(i, 0));
    // Has to be reset before the thread starts; a flag left over from the last stop would end the
    // loop before the first file.
    m_bStop = false;
    SetRunning(true);
    m_Worker = std::thread(&CFEBatchCtrlDlg::RunBatch, this, std::move(paths), ThreadCount(m_nProcessors));
}

// Runs on the worker thread and touches no control directly. The stop flag is checked before each
// file, so files not yet begun keep their status after a stop.
void CFEBatchCtrlDlg::RunBatch(std::vector<std::wstring> paths, int threads)
{
    for (size_t i = 0; i < paths.size() && !m_bStop; ++i) {
        const int row = static_cast<int>(i);
        // The row is captured by value, as this code runs later, when the loop may have moved on.
        CallAfter([this, row] {
            m_pFiles->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
            m_pFiles->SetCurSel(row);
            m_pFiles->EnsureVisible(row);
        });
        SetStatus(row, L"running");
        AppendProgressRow({L"** " + paths[i]});
        // Each model finds its relative paths from its own file; the
        // process's folder is shared with the program and stays as it is.
        const char* status = "finished";
        try {
            std::unique_ptr<run::ModelSmp> model = m_Factory(threads, wxString(paths[i]).utf8_string());
            model->SetFEStatusCallback(FEBatchStatusCallback);
            // Stop reaches a model between its outputs too.
            model->SetFECancelCheck([this] {
                const bool stop = m_bStop;
                // m_bRefused records that the model was really told to stop. m_bStop alone would
                // not do: a model that ends before asking again has finished, although a stop was
                // requested.
                if (stop) m_bRefused = true;
                return stop;
            });
            // Cleared for each file, so that a refusal belongs to one model only.
            m_bRefused = false;
            model->RunBatch();
            // The model is destroyed inside the try, before its status is shown and the next one
            // is built.
            model.reset();
            if (m_bRefused) status = "cancelled";
        } catch (...) {
            // An exception leaving a thread function ends the program, so all are caught here. One
            // failed file does not keep the next from running.
            status = "failed";
        }
        SetStatus(row, Wide(status));
    }
    // Queued after all other updates, so the last status is shown before the closing message. The
    // call has to run on the window's thread, as a thread cannot join itself.
    CallAfter([this] { Finished(); });
}

// Called on the worker thread from within the model's run. False asks the model to stop, and
// m_bRefused notes that for the final status.
bool CFEBatchCtrlDlg::OnStatusLine(const std::string& line)
{
    AppendProgressRow(SplitStatusLine(line));
    if (m_bStop) m_bRefused = true;
    return !m_bStop;
}

bool FEBatchStatusCallback(const std::string& line)
{
    // Without a dialog the answer is true, so a model using this callback simply goes on.
    return !g_pFEBatchCtrlDlg || g_pFEBatchCtrlDlg->OnStatusLine(line);
}

void CFEBatchCtrlDlg::SetStatus(int row, const std::wstring& status)
{
    CallAfter([this, row, status] { m_pFiles->SetCellText(row, 1, status); });
}

void CFEBatchCtrlDlg::AppendProgressRow(std::vector<std::wstring> fields)
{
    // The fields move into the queued call because the caller's data is gone by the time it runs.
    CallAfter([this, fields = std::move(fields)] {
        m_pProgress->AppendRows({fields});
        if (m_pProgress->GetRowCount() > 0) m_pProgress->EnsureVisible(m_pProgress->GetRowCount() - 1);
    });
}

// The start button is the one left enabled, since it serves as Stop during a run.
void CFEBatchCtrlDlg::SetRunning(bool running)
{
    m_bRunning = running;
    m_pOk->Enable(!running);
    m_pCancel->Enable(!running);
    m_pAdd->Enable(!running);
    m_pRemove->Enable(!running);
    m_pThreads->Enable(!running);
    m_pStart->SetLabel(running ? "ID_2897 Stop" : "ID_2817 Start");
    // Needed after every change of the label, because the new text again begins with an ID_
    // number.
    KZVLib::SetupWindowTexts(m_pStart);
}

// The worker queues this as its last act, so the join hardly waits. It also runs after a stop and
// for an empty list, with the same message.
void CFEBatchCtrlDlg::Finished()
{
    Join();
    SetRunning(false);
    fw::ShowMessage(L"Calculations finished.", fw::MB_OK | fw::MB_ICONINFORMATION, L"Colvex", this);
}

void CFEBatchCtrlDlg::Join()
{
    // False for a thread never started or already joined, so OnStart, Finished and the destructor
    // can all call this.
    if (m_Worker.joinable()) m_Worker.join();
}

int RunFEBatchDialog(wxWindow* parent)
{
    CFEBatchCtrlDlg dialog(parent);
    return dialog.DoModal();
}
