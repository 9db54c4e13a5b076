/*
 * Shows the photos of the catalogue row that the selection page left in the sheet, with its EES
 * value and two zoom buttons. On activation the page fills its photo list from the sheet and loads
 * the row's first photo; a click in the list then loads another. Each loaded picture goes through
 * ShowPicture, which makes the page its owner and hands the header and rows to the view. A double
 * click opens a separate window on a copy, so the page's own block stays under its control.
 */
#include "program/windows/collision/EESFrame.h"
#include "program/windows/collision/EESPhotoList.h"
#include "program/windows/collision/PEESPages.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/Process.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/frame/ui/PictureViewCtrl.h"

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstring>

namespace {

constexpr unsigned kStrPicturePage = 40864;

// A copy of a packed bitmap, for a window that takes its picture over.
HDIB CopyDib(HDIB dib)
{
    // A block of size 0 gives null and no copy, so the caller has to test the result. A copy that
    // is returned belongs to the caller until it is handed on.
    const size_t bytes = fw::GlobalSize(dib);
    HDIB copy = bytes ? fw::GlobalAlloc(fw::GHND, bytes) : nullptr;
    if (!copy) return nullptr;
    fw::GlobalLockScope from(dib), to(copy);
    std::memcpy(to.bytes(), from.bytes(), bytes);
    return copy;
}

} // namespace

CPEESPicture::CPEESPicture(wxWindow* parent, CEESSheet& sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrPicturePage)), m_sheet(sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, ui::ToWindowId(IDC_EES_UNIT), L"EES [km/h]:"), 0, wxALL | wxALIGN_CENTER_VERTICAL,
             2);
    top->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_EES_VALUE), wxString(), wxDefaultPosition, wxSize(70, -1),
                            wxTE_READONLY),
             0, wxALL, 2);
    // The first element names std::tuple and so fixes the type for the braced one after it. The
    // plus and minus texts appear when the library bitmap does not load; the ids are the same for
    // both kinds of button, so OnCommand need not tell them apart.
    for (const auto& [id, bitmap, text] : {std::tuple{IDC_EES_ZOOM_IN, 1555, "+"}, {IDC_EES_ZOOM_OUT, 1556, "-"}}) {
        const wxBitmap picture = KZVLib::LoadLibraryBitmap(bitmap);
        wxButton* button = picture.IsOk()
                               ? new wxBitmapButton(this, ui::ToWindowId(id), picture)
                               : new wxButton(this, ui::ToWindowId(id), text, wxDefaultPosition, wxDefaultSize);
        top->Add(button, 0, wxALL, 2);
    }
    column->Add(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pView = new CPictureViewCtrl(this, ui::ToWindowId(IDC_EES_PICTURE), wxDefaultPosition, wxSize(480, 260));
    row->Add(m_pView, 1, wxEXPAND | wxALL, 2);
    m_pPhotos = new CEESPhotoList(this, IDC_EES_PHOTOS);
    row->Add(m_pPhotos, 0, wxEXPAND | wxALL, 2);
    column->Add(row, 1, wxEXPAND);
    m_pPhotos->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { LoadSelectedPhoto(); });
    m_pPhotos->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnPhotoDblClk(); });
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

CPEESPicture::~CPEESPicture()
{
    if (m_hPicture) fw::GlobalFree(m_hPicture);
}

int CPEESPicture::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceVelUnitDlgItemBr(texts, IDC_EES_UNIT);
    return 1;
}

void CPEESPicture::ShowPicture(HDIB picture)
{
    if (!picture) return;
    // The old block is freed only after the null test, so a picture that fails to load leaves the
    // shown one in place.
    if (m_hPicture) fw::GlobalFree(m_hPicture);
    m_hPicture = picture;
    fw::GlobalLockScope lock(m_hPicture);
    const size_t bytes = fw::GlobalSize(m_hPicture);
    // A block too short for a header stays owned but is not drawn. Otherwise the rows begin biSize
    // bytes in: 100 x 100 pixels at 24 bits with a header of 40 bytes make a block of 30040 bytes,
    // of which the last 30000 are rows.
    if (!lock.bytes() || bytes < sizeof(BITMAPINFOHEADER)) return;
    BITMAPINFOHEADER header;
    std::memcpy(&header, lock.bytes(), sizeof header);
    // Our pictures are 24-bit: no colour table between header and rows.
    m_pView->SetDib(header, nullptr, 0, lock.bytes() + header.biSize, bytes - header.biSize);
}

// The row may have changed since the page was last in front, so all is read from the sheet again.
// The photo list gets its source before it is filled. The row's first photo is loaded first; a
// selected list entry with a picture of its own then replaces it.
void CPEESPicture::OnSetActive()
{
    WxDialogItemTexts(this).SetItemText(IDC_EES_VALUE, fw::FromUtf8(KZVLib::FormatC("%.1f", m_sheet.m_dEES)));
    m_pPhotos->SetSource(m_sheet.m_strSource);
    m_pPhotos->Fill(m_sheet.m_strPict);
    if (!m_sheet.m_strPict.empty())
        if (const auto first = EESFirstPhoto(EESPictureDirs(), m_sheet.m_strPict))
            ShowPicture(LoadCataloguePicture(*first));
    LoadSelectedPhoto();
}

void CPEESPicture::LoadSelectedPhoto()
{
    // An empty base means that no entry is selected; the picture on show then stays.
    const EESPhotoEntry entry = m_pPhotos->GetSelectedEntry();
    if (entry.base.empty()) return;
    const auto photo = EESFullPhoto(entry);
    if (!photo) return;
    // An entry with a document is shown only through its "k" picture.
    if (EESDocument(entry) && !EESThumbnail(entry, L"")) return;
    ShowPicture(LoadCataloguePicture(*photo));
}

void CPEESPicture::OnPhotoDblClk()
{
    // The shown picture comes before the document here, the other way round than on the selection
    // page. The new window takes over what it is given, and this page still frees m_hPicture, so
    // the two must not share one block.
    if (m_hPicture) {
        if (HDIB copy = CopyDib(m_hPicture))
            OpenCataloguePhoto(copy, m_sheet.m_pSelection->GetItemDescription(m_sheet.m_pSelection->GetCurrentRow()),
                               this);
        return;
    }
    // Reached only while the page has no picture; the entry's document is then opened in the
    // desktop's program for it.
    const EESPhotoEntry entry = m_pPhotos->GetSelectedEntry();
    if (entry.base.empty()) return;
    if (const auto document = EESDocument(entry)) fw::StartProgram("xdg-open", {document->wstring()});
}

bool CPEESPicture::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && (id == IDC_EES_ZOOM_IN || id == IDC_EES_ZOOM_OUT)) {
        const double zoom = m_pView->GetZoom();
        // Equal steps by factor, so one click in and one click out cancel: 1.0 goes to 1.2 and
        // back to 1.0, while two clicks in give 1.44.
        m_pView->SetZoom(id == IDC_EES_ZOOM_IN ? zoom * 1.2 : zoom / 1.2);
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}
