#pragma once
// The sequence editor: the manoeuvres of up to four vehicles side by side,
// one column each with the vehicle's combo, its phase list and its start
// speed. Phases are added, copied, cut, pasted, deleted and dragged between
// the columns; a double click opens the phase's own dialog. At most one
// editor exists, in g_pSequenzDlg.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqMenuTexts.h"

#include <wx/dragimag.h>
#include <wx/listctrl.h>

#include <memory>
#include <vector>

class CFzCombo;
class CSequenzDlg;
class wxStaticText;
class wxTextCtrl;
class ToolWindow;

enum : int {
    IDD_SEQUENZDLG = 158,
    IDC_SEQ_LIST1 = 301,  // 301..304
    IDC_SEQ_COMBO1 = 601, // 601..604
    IDC_SEQ_SPEED1 = 801, // 801..804
    IDC_SEQ_UNIT1 = 901,  // 901..904
    IDR_SEQ_MENU = static_cast<int>(kSeqCategoryMenu),
    IDR_SEQ_CONTEXT = 237,
    IDR_SEQ_TOOLBAR = 198,

    ID_SEQ_BRAKING = 110,
    ID_SEQ_ACCELERATION = 112,
    ID_SEQ_END = 114,
    ID_SEQ_ZERO = 115,
    ID_SEQ_SYNC = 116,
    ID_SEQ_DELTAV = 117,
    ID_SEQ_RESET = 118,
    ID_SEQ_RECALC = 119,
    ID_SEQ_FRICTION = 120,
    ID_SEQ_REACTION = 125,
    ID_SEQ_SPEEDLIMITS = 132,
    ID_SEQ_WETFRICTION = 251,
    ID_SEQ_GEOMETRY = 7065,
    ID_SEQ_EVENT = 7087,
    ID_SEQ_UNCOUPLE = 7088,
    ID_SEQ_CUT = 40007,
    ID_SEQ_COPY = 40008,
    ID_SEQ_PASTE = 40009,
    ID_SEQ_DELETE = 40010,
    ID_SEQ_AVOIDANCE = 32846,
    ID_SEQ_CUSTOMIZE = 35001,
};

constexpr int kSeqColumns = 4;

// One column's phase list; item data is the phase's index in its vehicle's list.
class CSeqDragListBox : public wxListCtrl {
public:
    CSeqDragListBox(CSequenzDlg* owner, int id, int column);
    ~CSeqDragListBox() override;

    // The selected item, -1 for none.
    long GetSelectedItem() const;
    // Clears every selection and drop highlight of the list.
    void ClearMarks();
    void SetDropHighlight(long item);
    long GetDropHighlight() const { return m_nDropHilite; }
    // The item under a screen point, -1 for none.
    long ItemAtScreen(const wxPoint& screen) const;
    // The inner window that shows the items and takes their mouse events.
    wxWindow* GetItemsWindow() const;

    std::unique_ptr<wxGenericDragImage> m_pDragImage;
    int m_nCar = -1;
    long m_nDragItem = -1;
    int m_bDragging = 0;
    int m_bSource = 0;
    int m_bTarget = 0;

private:
    CSequenzDlg* m_owner;
    int m_nColumn;
    long m_nDropHilite = -1;
};

class CSequenzDlg : public KZVLib::CKZVXTPWindowBase {
public:
    explicit CSequenzDlg(wxWindow* parent);
    ~CSequenzDlg() override;
    int OnInitDialog() override;

    void RefreshAll();
    void UpdateCarColumn(int car);
    void RefreshCarList(int car);
    void UpdateSpeeds();
    void EnableCarButtons();
    void AddStartSeqToAll();
    // The tool window's refresh: all of it when what the lists show changed, else the speeds.
    void RefreshIfChanged();

    // A command of the editor's menus, bars and keys.
    void OnCommandId(int id);
    // The commands OnCommandId carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    bool IsPasteEnabled() const { return m_SeqClipBoard.type != 0; }
    const CNewSeq50& GetClipboard() const { return m_SeqClipBoard; }
    int GetActiveColumn() const { return m_nActCol; }
    void SetActiveColumn(int column) { m_nActCol = column; }

    CSeqDragListBox* GetList(int column) const { return m_List[column]; }
    CFzCombo* GetCombo(int column) const { return m_Combo[column]; }
    wxTextCtrl* GetSpeedEdit(int column) const { return m_Speed[column]; }

    // Mouse and list events, also reached by the lists.
    void OnBeginDrag(int column, long item);
    void OnDragMove(const wxPoint& screen);
    void OnDrop(const wxPoint& screen);
    void OnListButtonDown();
    void OnDoubleClick(int column, long item);
    void ShowContextMenu(const wxPoint& screen, bool fromKeyboard);
    bool IsDragging() const { return m_nDragColumn >= 0; }
    // The copy cursor shows while Shift is held during a drag.
    bool ShowsCopyCursor() const { return m_bCopyCursor; }

private:
    void BuildControls();
    void BuildBars();
    void LayoutColumns();
    int CarCountShown() const;
    int ColumnCar(int column) const;
    bool ValidCar(int car) const;
    void FillColumn(int column);
    void LightRefresh(int column);
    void RefreshOthers(int column);
    void SelectItem(int column, long item);
    void ClearAllSelections();
    void Renumber(int column);
    void RenumberByIndex(int car);
    void ShowSpeed(int column);
    void OnSelectCar(int column);
    void OnSpeedKillFocus(int column);

    void AddPhase(int16_t type);
    // Copy answers whether a phase was copied.
    bool Copy();
    void Cut();
    void Delete();
    void Paste();
    void Reset();
    void EnablePaste();
    void EndDrag();
    void OnCaptureLost();
    void OnClose();
    // The shown structure: vehicle count and the types of each column's phases.
    std::vector<int> ShownSignature() const;

    wxTextCtrl* m_Speed[kSeqColumns] = {};
    CNewSeq50 m_SeqClipBoard;
    CFzCombo* m_Combo[kSeqColumns] = {};
    CSeqDragListBox* m_List[kSeqColumns] = {};
    wxStaticText* m_Unit[kSeqColumns] = {};
    int m_nActCol = 0;
    double m_dSpeed[kSeqColumns] = {};
    int m_nSel[kSeqColumns] = {0, 1, 2, 3};

    int m_nDragColumn = -1;
    bool m_bCopyCursor = false;
    bool m_bPasteShown = true;
    std::vector<int> m_Signature;
    std::unique_ptr<ToolWindow> m_tool;
};

// The open editor; null when there is none.
extern CSequenzDlg* g_pSequenzDlg;

// The plan view's toggle: closes an open editor, or opens one and adds a
// start point to every vehicle without one.
void ToggleSequenzDlg(wxWindow* parent);

// The editor's links for the phase dialogs' bookkeeping (g_SeqHelper.windows).
void InstallSequenceEditorLinks();
void RemoveSequenceEditorLinks();
