#pragma once
// The two small dialogs of trains of elements in consecutive vehicle slots:
// how many elements one vehicle file makes, and the range of elements an
// input on one element is copied to. Their texts are fixed.
#include "platform/ui/Dialog.h"

enum : int {
    IDD_MABA_COUNT = 251,
    IDC_MABA_COUNT = 1347,
    IDD_MABA_FROMTO = 272,
    IDC_MABA_TO = 1348,
    IDC_MABA_FROM = 1349,
};

class CDlgMabaCount : public ui::Dialog {
public:
    explicit CDlgMabaCount(wxWindow* parent);
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;

    int m_nLimit = 1;  // entries offered
    int m_nChoice = 0; // zero-based: choice + 1 elements
};

class CDlgMabaFromTo : public ui::Dialog {
public:
    explicit CDlgMabaFromTo(wxWindow* parent);
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;
    // The end list from the chosen first element on; the end choice goes back to 0.
    void FillEndList();

    int m_nBase = 0; // zero-based element the input was made on
    int m_nTo = 0;   // index in the end list; after OK the last element
    int m_nFrom = 0; // index in the first list; after OK the first element
};

// The count dialog of a multiple vehicle load: true on OK with count = the
// chosen index (count + 1 vehicles load).
bool AskMabaLoadCount(wxWindow* parent, int max, int& count);
