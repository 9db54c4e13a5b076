#pragma once
// The small value dialogs: three modeless editors of one manoeuvre-phase value
// each (velocity change, synchronisation offset, reaction threshold), opened
// by the sequence editor, and two dialogs that adjust a picture's colours
// (hue, lightness and saturation; contrast, brightness and adaptive brightness).
#include "kzvlib/ui/KZVDialog.h"
#include "program/app/ValueEntry.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "platform/util/RefBase.h"
#include "rastex/Dib.h"

#include <string>

class wxScrollBar;
class wxScrollEvent;
struct CNewSeq50;
namespace Zeichna {
class CTextureEntry;
}

enum : int {
    IDD_DELTAV = 2601,
    IDD_SYNCHRON = 2602,
    IDD_DLGSCHWELLEN = 2603,
    IDD_HLSCOLOR = 2604,
    IDD_CONBRICOLOR = 2605,

    IDC_DELTAV_UNIT = 145,
    IDC_DELTAV_EDIT = 1280,
    IDC_SYNC_EDIT = 1283,
    IDC_REACT_EDIT = 1070,
    IDC_REACT_WAY = 1290,
    IDC_REACT_TIME = 1291,

    IDC_HLS_HUE = 1088,
    IDC_HLS_LIGHTNESS = 1089,
    IDC_HLS_SATURATION = 1090,
    IDC_HLS_HUE_TEXT = 1095,
    IDC_HLS_LIGHTNESS_TEXT = 1096,
    IDC_HLS_SATURATION_TEXT = 1097,
    IDC_CONBRI_CONTRAST = 1091,
    IDC_CONBRI_BRIGHTNESS = 1092,
    IDC_CONBRI_ADAPTIVE = 1093,
    IDC_CONBRI_CONTRAST_TEXT = 1098,
    IDC_CONBRI_BRIGHTNESS_TEXT = 1099,
    IDC_CONBRI_ADAPTIVE_TEXT = 1107,
    IDC_COLOR_RED = 1104,
    IDC_COLOR_GREEN = 1105,
    IDC_COLOR_BLUE = 1106,
    IDC_PICTURE_PREVIEW = 1108,
};

// The value-entry functions' view of a window's controls.
class WxValueDialog : public ValueDialog {
public:
    explicit WxValueDialog(wxWindow* window) : m_window(window), m_texts(window) {}
    std::wstring GetItemText(int id) const override { return m_texts.GetItemText(id); }
    void SetItemText(int id, const std::wstring& text) override { m_texts.SetItemText(id, text); }
    void SelectItemText(int id) override;
    void FocusItem(int id) override;
    void* MessageOwner() override { return m_window; }

private:
    wxWindow* m_window;
    WxDialogItemTexts m_texts;
};

class WxScrollBarLink : public ValueScrollBar {
public:
    explicit WxScrollBarLink(wxScrollBar* bar) : m_bar(bar) {}
    void SetScrollPos(int pos, bool redraw) override;

private:
    wxScrollBar* m_bar;
};

// The common part of the phase editors: one edit field for the phase the
// sequence editor handed over (g_SeqHelper), validated when it loses the focus
// and when the dialog is closed; closing hides the dialog.
class CPhaseValueDlg : public KZVLib::CKZVDialog {
public:
    // The refresh the sequence editor asks for; with 1 the dialog stays where it is.
    void OnRefresh(int arg);
    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    CNewSeq50* GetPhase() const { return g_SeqHelper.phase[m_slot]; }
    double GetValue() const { return m_dValue; }

    // The argument of the next set-up (1: no move).
    int m_nInitArg = 0;

protected:
    CPhaseValueDlg(int templateId, wxWindow* sequenceEditor, SeqDialog slot, int editId);
    // Shows the phase's value in the field (sets m_dValue).
    virtual void FillFromPhase(CNewSeq50& phase) = 0;
    virtual void StoreToPhase(CNewSeq50& phase) = 0;
    virtual double FieldMin() const = 0;
    virtual double FieldMax() const = 0;
    // The range of the check on closing.
    virtual double CloseMax() const { return FieldMax(); }
    // The last accepted value of the field, in display units.
    double m_dValue = 0;
    WxValueDialog m_items{this};
    const int m_editId;

private:
    void OnClose(class wxCloseEvent& event);
    void MoveBesideEditor();
    const SeqDialog m_slot;
};

// Velocity change (phase type 17; value 0 in km/h), shown in the user's unit.
class CDeltaVDlg : public CPhaseValueDlg {
public:
    explicit CDeltaVDlg(wxWindow* sequenceEditor);
    ~CDeltaVDlg() override;

protected:
    void FillFromPhase(CNewSeq50& phase) override;
    void StoreToPhase(CNewSeq50& phase) override;
    double FieldMin() const override;
    double FieldMax() const override;
};

// Synchronisation offset (phase type 16; value 0 in m).
class CSyncDlg : public CPhaseValueDlg {
public:
    explicit CSyncDlg(wxWindow* sequenceEditor);
    ~CSyncDlg() override;

protected:
    void FillFromPhase(CNewSeq50& phase) override;
    void StoreToPhase(CNewSeq50& phase) override;
    double FieldMin() const override { return -100.0; }
    double FieldMax() const override { return 100.0; }
};

// Reaction threshold (phase type 24): value 0 above 0 is a distance in m,
// otherwise a time in s stored negated.
class CReactDlg : public CPhaseValueDlg {
public:
    CReactDlg(wxWindow* sequenceEditor, const std::wstring& commandText);
    ~CReactDlg() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // The text of the sequence editor's command that opens the dialog; the caption begins with it.
    std::wstring m_strCommandText;

protected:
    void FillFromPhase(CNewSeq50& phase) override;
    void StoreToPhase(CNewSeq50& phase) override;
    double FieldMin() const override { return 0.0; }
    double FieldMax() const override { return 100.0; }
    double CloseMax() const override { return 3000.0; }
};

// The open phase editors; null when closed.
extern CDeltaVDlg* g_hwndDeltaVDlg;
extern CSyncDlg* g_hwndSyncDlg;
extern CReactDlg* g_hwndReactDlg;

// The sequence editor opens an editor for the phase it put into g_SeqHelper,
// or refreshes the open one. The editor window is the dialog's owner.
CDeltaVDlg* ShowDeltaVDlg(wxWindow* sequenceEditor);
CSyncDlg* ShowSyncDlg(wxWindow* sequenceEditor);
CReactDlg* ShowReactDlg(wxWindow* sequenceEditor, const std::wstring& commandText);

// The common part of the picture dialogs: three sliders from 1 to 200 percent
// with their labels, a preview that changes the picture of the texture entry
// in place, and the picture as it was, kept from the first preview on.
class CPictureColorDlg : public KZVLib::CKZVDialog {
public:
    ~CPictureColorDlg() override;
    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // Applies the sliders to the picture and redraws the owner.
    virtual void Preview();
    int GetSliderValue(int slider) const { return m_nValue[slider]; }
    HDIB GetBackup() const { return m_hBackup; }

protected:
    CPictureColorDlg(int templateId, wxWindow* parent, Zeichna::CTextureEntry* entry, const int bars[3],
                     const int labels[3], int xMargin);
    // Makes the backup at the first preview and drops the entry's caches.
    HDIB PreparePreview();
    void DropCaches();
    // Puts the backup back into the entry and frees the changed copy.
    void RestoreBackup();
    void FreeBackup();
    wxSizer* MakeSliders(const wxString names[3]);

    util::ref_ptr<Zeichna::CTextureEntry> m_pEntry;
    int m_nValue[3] = {100, 100, 100};
    int m_nBar[3];
    int m_nLabel[3];
    HDIB m_hBackup = nullptr;
    WxValueDialog m_items{this};

private:
    void OnScroll(wxScrollEvent& event);
    int m_nXMargin;
};

// Hue (slider 0), lightness (1) and saturation (2); modal.
class CHlsColorDlg : public CPictureColorDlg {
public:
    CHlsColorDlg(wxWindow* parent, Zeichna::CTextureEntry* entry);
    void Preview() override;
    void OnOK() override;
    void OnCancel() override;
};

// Contrast (slider 0), brightness (1) and adaptive brightness (2) with its
// reference colour; modeless.
class ConBriColorDlgProc : public CPictureColorDlg {
public:
    ConBriColorDlgProc(wxWindow* parent, Zeichna::CTextureEntry* entry);
    ~ConBriColorDlgProc() override;
    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void Preview() override;
    void OnOK() override;
    void OnCancel() override;
    const int* GetColor() const { return m_nColor; }
    // The plan view's colour probe: the colour becomes the reference colour and shows in 1104 to 1106.
    void SetColorEditItems(int red, int green, int blue);

private:
    int m_nColor[3] = {64, 64, 64};
};

extern ConBriColorDlgProc* g_hwndConBriColorDlg;

// Runs the hue dialog on the entry's picture; 1 for OK, 2 for Cancel.
int HlsColorDlg(wxWindow* parent, Zeichna::CTextureEntry* entry);
// Opens the contrast dialog (one at a time) on the entry's picture.
ConBriColorDlgProc* ShowConBriColorDlg(wxWindow* parent, Zeichna::CTextureEntry* entry);
