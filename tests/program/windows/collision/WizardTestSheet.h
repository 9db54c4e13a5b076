/*
 * Builds a window around a page book for the tests and drives the wizard's pages through the sheet
 * interface they call back into. Every page is made up front and kept for the sheet's whole life;
 * the page mask only decides which of them are in the book. SetPageMask stores a new mask and
 * nothing more, so UpdatePages must follow before the book changes. The book and m_pages are
 * changed together, so one index serves both, and page changes by index go through Activate. Start
 * has to be called before any page is active.
 */
#pragma once
// A sheet of the tests' own for the wizard pages: a frame with a page book
// that holds the eleven pages as members and adds and removes them by the
// page mask, in the wizard's order. Leaving a page asks it first; a close
// request is counted.
#include "program/model/collision/WizardPages.h"
#include "program/windows/collision/E2UCollP3DWindow.h"
#include "program/windows/collision/E2UCollPDataBase.h"
#include "program/windows/collision/E2UCollPFriction.h"
#include "program/windows/collision/E2UCollPOptions.h"
#include "program/windows/collision/E2UCollPToolPages.h"

#include <wx/frame.h>
#include <wx/simplebook.h>

#include <algorithm>
#include <map>
#include <vector>

class WizardTestSheet : public wxFrame, public WizardSheet {
public:
    // The pages receive *this while the sheet is still being built: during their constructors the
    // mask is 0 and there are no pages yet.
    explicit WizardTestSheet(int32_t mask)
        : wxFrame(nullptr, wxID_ANY, "wizard"), m_book(new wxSimplebook(this, wxID_ANY))
    {
        // Made in the order the wizard's sheet holds them.
        collision = new CE2UCollPImpact(m_book, *this);
        options = new CE2UCollPOptions(m_book, *this);
        sequences = new CE2UCollPSequences(m_book, *this);
        friction = new CE2UCollPFriction(m_book, *this);
        vehicles = new CE2UCollPDataBase(m_book, *this);
        positioning = new CE2UCollPMoveCar(m_book, *this);
        followPath = new CE2UCollPFollowPath(m_book, *this);
        camera = new CE2UCollPCampos(m_book, *this);
        view3d = new CE2UCollP3DWindow(m_book, *this);
        kinematics = new CE2UCollPKinematics(m_book, *this, 0);
        kinematicsBar = new CE2UCollPKinematics(m_book, *this, 1);
        // Must be filled before UpdatePages, which looks up every bit here with at() and would
        // throw on a missing one.
        m_byBit = {{kWizardVehicles, vehicles},     {kWizardPositioning, positioning},
                   {kWizardFollowPath, followPath}, {kWizardFriction, friction},
                   {kWizardSequences, sequences},   {kWizardCollision, collision},
                   {kWizardKinematics, kinematics}, {kWizardKinematicsBar, kinematicsBar},
                   {kWizardCamera, camera},         {kWizard3DView, view3d},
                   {kWizardOptions, options}};
        // Child windows start out shown, so a page outside the book would otherwise be visible.
        for (auto& [bit, page] : m_byBit) page->Hide();
        m_mask = mask;
        UpdatePages();
        // As big as the biggest page, as the wizard's frame is.
        wxSize size(420, 360);
        // Goes over all the pages, not just those in the mask, so that a page added later fits
        // without a resize.
        for (auto& [bit, page] : m_byBit) size.IncTo(page->GetBestSize());
        SetClientSize(size);
    }

    // Shows the sheet with its first page in front.
    void Start()
    {
        Show();
        if (!m_pages.empty()) Activate(0);
    }

    void NextPage() override
    {
        // With no active page m_active is -1, so this opens page 0.
        if (m_active + 1 < GetPageCount()) Activate(m_active + 1);
    }
    void PrevPage() override
    {
        if (m_active > 0) Activate(m_active - 1);
    }
    void UpdatePages() override
    {
        // Any non-zero mask brings the options page with it; a mask of 0 empties the book.
        if (m_mask != 0) m_mask |= kWizardOptions;
        for (const int32_t bit : kWizardPageOrder) {
            WizardPage* page = m_byBit.at(bit);
            if ((m_mask & bit) && !(m_added & bit)) {
                m_book->AddPage(page, wxString());
                m_pages.push_back(page);
                m_added |= bit;
            } else if (!(m_mask & bit) && (m_added & bit)) {
                // The bit in m_added guarantees that the page is found, so the index is not -1
                // here.
                const int index = IndexOf(page);
                // RemovePage takes the page out without deleting it, so the page pointers stay
                // valid and the page can be added again.
                m_book->RemovePage(static_cast<size_t>(index));
                m_pages.erase(m_pages.begin() + index);
                // Keeps m_active on the same page: with page 3 active, removing page 1 makes it 2.
                // If the active page itself goes, none is active.
                if (index == m_active)
                    m_active = -1;
                else if (index < m_active)
                    --m_active;
                m_added &= ~bit;
            }
        }
    }
    int32_t GetPageMask() const override { return m_mask; }
    void SetPageMask(int32_t mask) override { m_mask = mask; }
    int GetActiveIndex() const override { return m_active; }
    int GetPageCount() const override { return static_cast<int>(m_pages.size()); }
    void SetActivePage(ui::PropertyPage* page) override
    {
        // A page that is not in the book gives -1 and the request is ignored.
        const int index = IndexOf(page);
        if (index >= 0) Activate(index);
    }
    void PostCloseRequest() override { ++closeRequests; }

    // The pages in the sheet, in order.
    std::vector<WizardPage*> Pages() const { return m_pages; }
    WizardPage* ActivePage() const { return m_active >= 0 ? m_pages[static_cast<size_t>(m_active)] : nullptr; }
    int IndexOf(const ui::PropertyPage* page) const
    {
        const auto at = std::find(m_pages.begin(), m_pages.end(), page);
        return at == m_pages.end() ? -1 : static_cast<int>(at - m_pages.begin());
    }

    CE2UCollPImpact* collision;
    CE2UCollPOptions* options;
    CE2UCollPSequences* sequences;
    CE2UCollPFriction* friction;
    CE2UCollPDataBase* vehicles;
    CE2UCollPMoveCar* positioning;
    CE2UCollPFollowPath* followPath;
    CE2UCollPCampos* camera;
    CE2UCollP3DWindow* view3d;
    CE2UCollPKinematics* kinematics;
    CE2UCollPKinematics* kinematicsBar;
    int closeRequests = 0;

private:
    void Activate(int index)
    {
        // A page that refuses to be left stops the change before anything is altered. One that was
        // never initialised is not asked.
        if (WizardPage* leaving = ActivePage(); leaving && leaving->IsInitialized() && !leaving->OnKillActive()) return;
        m_active = index;
        // ChangeSelection, unlike SetSelection, sends no page-changing events.
        m_book->ChangeSelection(static_cast<size_t>(index));
        WizardPage* page = m_pages[static_cast<size_t>(index)];
        // Pages are initialised on their first activation, and before OnSetActive.
        if (!page->IsInitialized()) page->InitDialog();
        page->OnSetActive();
    }

    wxSimplebook* m_book;
    // Iterates by bit value, not in the wizard's order; kWizardPageOrder gives that.
    std::map<int32_t, WizardPage*> m_byBit;
    std::vector<WizardPage*> m_pages;
    int32_t m_mask = 0;
    // The bits of the pages now in the book. It differs from m_mask between SetPageMask and
    // UpdatePages.
    int32_t m_added = 0;
    int m_active = -1;
};
