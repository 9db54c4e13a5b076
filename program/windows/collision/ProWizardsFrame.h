#pragma once
// The collision set-up wizard's floating window: a mini frame owned by the
// main frame, and the sheet in it that owns the eleven pages and holds the
// ones its page mask shows.
#include "program/model/collision/WizardPages.h"
#include "program/windows/collision/WizardPage.h"

#include <wx/minifram.h>
#include <wx/panel.h>

#include <array>
#include <functional>

class wxNotebook;

class CProWizardSheet : public wxPanel, public WizardSheet {
public:
    explicit CProWizardSheet(wxWindow* parent);

    void NextPage() override;
    void PrevPage() override;
    void UpdatePages() override;
    int32_t GetPageMask() const override { return m_set.showMask; }
    void SetPageMask(int32_t mask) override { m_set.showMask = mask; }
    int GetActiveIndex() const override;
    int GetPageCount() const override { return static_cast<int>(m_set.pages.size()); }
    void SetActivePage(ui::PropertyPage* page) override;
    void PostCloseRequest() override;

    // The page of a bit, whether or not it is in the sheet.
    WizardPage* PageOf(int32_t bit) const;
    // The page at a place in the sheet; null beyond the pages.
    WizardPage* GetPage(int index) const;

private:
    void Activate(int index);

    wxNotebook* m_book;
    std::array<WizardPage*, kWizardPageOrder.size()> m_pages{}; // in kWizardPageOrder
    WizardPageSet m_set;
    int m_active = -1; // the page in front, by its place in the sheet
};

class CProWizardsFrame : public wxMiniFrame {
public:
    // Made hidden; Create makes the sheet and fits the frame to it.
    CProWizardsFrame();
    ~CProWizardsFrame() override;
    bool Create(wxWindow* owner, const wxString& title);
    bool Destroy() override;

    CProWizardSheet* GetSheet() const { return m_pSheet; }
    // Called when the frame goes, so that the owner forgets it.
    void SetOnGone(std::function<void()> gone) { m_onGone = std::move(gone); }

private:
    void OnShow(wxShowEvent& event);
    void Gone();

    CProWizardSheet* m_pSheet = nullptr;
    std::function<void()> m_onGone;
};
