/*
 * Draws a push button made of a picture and wrapped text and reports clicks as wxEVT_BUTTON.
 * Create makes the window and sets the geometry from its height; SetImage then loads the strip and
 * moves the picture, so it has to come second. OnPaint hands over to DrawItem, which picks the
 * picture from m_bDepressed, the state that Depress changes and IsDepressed may refresh.
 */
#include "kzvlib/ui/LedButton.h"

#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Notify.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace KZVLib {

namespace {

// The button-face greys of a bitmap and the system colours they stand for.
void MapButtonColours(wxImage& image)
{
    struct Map {
        unsigned char grey;
        wxSystemColour system;
    };
    const Map maps[] = {{128, wxSYS_COLOUR_3DSHADOW}, {192, wxSYS_COLOUR_3DFACE}, {223, wxSYS_COLOUR_3DLIGHT}};
    for (const Map& m : maps) {
        const wxColour c = wxSystemSettings::GetColour(m.system);
        image.Replace(m.grey, m.grey, m.grey, c.Red(), c.Green(), c.Blue());
    }
}

// The lines of a text wrapped at word boundaries to the width.
std::vector<wxString> WrapText(wxDC& dc, const wxString& text, int width)
{
    // Words are added to a line while it fits. The first word of a line is taken even if it is too
    // wide, so no empty line precedes it. An empty paragraph still yields an empty line, while
    // runs of spaces shrink to one.
    std::vector<wxString> lines;
    wxStringTokenizer paragraphs(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (paragraphs.HasMoreTokens()) {
        wxStringTokenizer words(paragraphs.GetNextToken(), " ");
        wxString line;
        while (words.HasMoreTokens()) {
            const wxString word = words.GetNextToken();
            const wxString candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace

bool CRGBImageList::Load(int bitmap, int pictureWidth)
{
    wxImage image = LoadLibraryImage(bitmap);
    // No member is touched before this test, so a failed load leaves an earlier strip in use.
    if (!image.IsOk() || pictureWidth <= 0) return false;
    const unsigned char r = image.GetRed(0, 0), g = image.GetGreen(0, 0), b = image.GetBlue(0, 0);
    image.SetMaskColour(r, g, b);
    MapButtonColours(image);
    // The mask colour may have been one of the greys just mapped.
    image.SetMaskColour(r, g, b);
    m_bitmap = wxBitmap(image);
    m_nWidth = pictureWidth;
    m_nHeight = image.GetHeight();
    return true;
}

void CRGBImageList::Draw(wxDC& dc, int picture, const wxPoint& at) const
{
    if (!IsLoaded()) return;
    const wxRect source(picture * m_nWidth, 0, m_nWidth, m_nHeight);
    // A picture that runs past the strip is not drawn: with a strip of 30 and pictures of 15,
    // number 1 ends at column 29 and is drawn, number 2 is not.
    if (source.GetRight() >= m_bitmap.GetWidth()) return;
    dc.DrawBitmap(m_bitmap.GetSubBitmap(source), at, true);
}

CLedButton::CLedButton(int ownState, int depressed, int centerLed)
{
    Init(ownState, depressed, centerLed);
}

bool CLedButton::Create(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size)
{
    if (!wxControl::Create(parent, ui::ToWindowId(id), pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetLabel(label);
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CLedButton::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &CLedButton::OnLeftUp, this);
    PreSubclassWindow();
    return true;
}

void CLedButton::Init(int ownState, int depressed, int centerLed)
{
    m_bDepressed = depressed;
    m_bCenterLed = centerLed;
    m_nTextOffset = 20;
    m_bOwnState = ownState;
}

void CLedButton::PreSubclassWindow()
{
    const wxSize client = GetClientSize();
    // A client height of 21 gives 10 - 5 = 5, and from 22 on the cap of 6 holds. The centred y for
    // 21 is 10.5 + 0.5 = 11.
    m_nRadius = std::min(client.y / 2 - 5, 6);
    m_ptLed.x = m_nRadius + 1;
    m_ptLed.y = m_bCenterLed ? static_cast<int>(client.y * 0.5 + 0.5) : m_nRadius + 1;
}

void CLedButton::SetImage(int bitmap, int pictureWidth)
{
    if (!m_images.Load(bitmap, pictureWidth)) return;
    m_sizeImage = wxSize(pictureWidth, m_images.GetPictureHeight());
    m_ptLed.x = 1;
    // y turns from the picture's middle into its top edge: 11 becomes 4 for a picture 15 high. A
    // second call would subtract again.
    m_ptLed.y -= m_sizeImage.y / 2;
    if (m_nTextOffset < pictureWidth) m_nTextOffset = pictureWidth + 5;
}

int CLedButton::Depress(int state)
{
    if (state != m_bDepressed) {
        m_bDepressed = state;
        Refresh(true);
        // Update paints before the call returns, even if the caller does not get back to the event
        // loop soon.
        Update();
    }
    return state;
}

int CLedButton::IsDepressed()
{
    // Here the query also writes: the check mark is copied into the field DrawItem reads.
    if (m_bOwnState == 0) m_bDepressed = m_check;
    return m_bDepressed;
}

void CLedButton::DrawItem(wxDC& dc, const wxRect& item)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(item);
    m_images.Draw(dc, m_bDepressed ? 1 : 0, m_ptLed);

    const wxString text = GetLabel();
    if (text.empty()) return;
    const wxRect client(wxPoint(0, 0), GetClientSize());
    wxRect rc = client;
    rc.x += m_nTextOffset;
    rc.width -= m_nTextOffset + 2;
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const std::vector<wxString> lines = WrapText(dc, text, rc.width);
    const int lineHeight = dc.GetCharHeight();
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // floor rounds downwards also when the text is taller than the button: 15 against 25 gives
    // -4.5 and so -5, where the cast alone would give -4.
    rc.y = client.y + static_cast<int>(std::floor((client.height - textHeight) * 0.5 + 0.5));
    rc.height = textHeight;
    int y = rc.y;
    for (const wxString& line : lines) {
        dc.DrawText(line, rc.x, y);
        y += lineHeight;
    }
    m_rcText = rc;
}

wxSize CLedButton::DoGetBestClientSize() const
{
    wxClientDC dc(const_cast<CLedButton*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(GetLabel());
    // This mirrors the text rectangle in DrawItem: the offset on the left, 2 pixels on the right.
    return wxSize(m_nTextOffset + text.x + 2, std::max(text.y, 15));
}

void CLedButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawItem(dc, wxRect(wxPoint(0, 0), GetClientSize()));
}

void CLedButton::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    if (!wxRect(wxPoint(0, 0), GetClientSize()).Contains(event.GetPosition())) return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

} // namespace KZVLib
