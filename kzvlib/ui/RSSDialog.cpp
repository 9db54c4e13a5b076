/*
 * Shows a news feed as a simple HTML page. Navigate reads a local address at once but fetches a
 * web address on a worker thread; both ways end in ShowFeed, which puts either the converted feed
 * or an error page into the browser. A dialog runs one fetch at a time, and m_alive, shared with
 * the posted result, keeps a late answer away from a dialog that is gone.
 */
#include "kzvlib/ui/RSSDialog.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/WindowStrings.h"
#include "platform/fw/CodePage.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/HttpFetch.h"
#include "platform/ui/UiApp.h"

#include <pugixml.hpp>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <fstream>
#include <sstream>

namespace KZVLib {

namespace {

constexpr int kTemplate = 2001;
constexpr int kBrowserId = 2000;
constexpr int kBackCommand = 2001;

// The quote is replaced as well because links are put into a quoted attribute.
std::wstring Escape(const std::wstring& s)
{
    std::wstring out;
    for (const wchar_t c : s) {
        switch (c) {
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'&': out += L"&amp;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool IsWebLink(const std::wstring& link)
{
    // rfind with position 0 tests only the beginning, and the comparison is case-sensitive.
    return link.rfind(L"http://", 0) == 0 || link.rfind(L"https://", 0) == 0;
}

std::wstring Text(const pugi::xml_node& node, const char* child)
{
    return fw::FromUtf8(node.child(child).text().as_string());
}

} // namespace

CRSSDialog::CRSSDialog(wxWindow* parent) : CKZVDialog(kTemplate, parent)
{
    SetTitle("KZV News");
    m_browser = new wxHtmlWindow(this, kBrowserId, wxDefaultPosition, wxSize(480, 360));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_browser, 1, wxEXPAND);
    SetSizerAndFit(column);
    ui::KeepPlacement(this, "CRSSDialog");
    // The handler does not skip the event, so the window itself loads no link.
    m_browser->Bind(wxEVT_HTML_LINK_CLICKED, [](wxHtmlLinkEvent& e) {
        // Links leave the program: the user's browser opens them.
        const std::wstring link = e.GetLinkInfo().GetHref().ToStdWstring();
        if (IsWebLink(link)) wxLaunchDefaultBrowser(link);
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnBnClickedBack(); }, kBackCommand);
}

// The flag falls before the join: a fetch that ends during the wait still posts its result, which
// then finds the dialog gone.
CRSSDialog::~CRSSDialog()
{
    *m_alive = false;
    // Destroying a thread that can still be joined would end the program.
    if (m_fetch.joinable()) m_fetch.join();
}

int CRSSDialog::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    Navigate();
    return 1;
}

void CRSSDialog::OnCancel()
{
    CKZVDialog::OnCancel();
    if (m_bModeless) Destroy();
}

void CRSSDialog::OnBnClickedBack()
{
    m_browser->HistoryBack();
}

void CRSSDialog::Navigate()
{
    const std::string address = fw::ToUtf8(m_strAddress);
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) {
        // The prefix of seven characters is cut off, since the stream wants a bare path.
        std::ifstream in(address.rfind("file://", 0) == 0 ? address.substr(7) : address, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        const bool opened = in.is_open();
        ShowFeed(opened, body.str(), opened ? std::string() : "the file cannot be read");
        return;
    }
    // Assigning to a thread not yet joined ends the program, so an earlier fetch is waited for.
    if (m_fetch.joinable()) m_fetch.join();
    m_browser->SetPage("<html><body></body></html>");
    std::shared_ptr<bool> alive = m_alive;
    m_fetch = std::thread([this, address, alive] {
        std::string body, error;
        const bool ok = ui::FetchUrl(address, body, error);
        // Windows belong to the main thread, so the result is posted, not shown here. The lambda
        // copies the texts because the locals end with the thread.
        ui::Post([this, alive, ok, body, error] {
            if (*alive) ShowFeed(ok, body, error);
        });
    });
}

void CRSSDialog::ShowFeed(bool ok, const std::string& body, const std::string& error)
{
    // FeedToHtml fills html on failure too, so its result is not needed.
    std::wstring html;
    if (!ok)
        html = ErrorPage(fw::FromUtf8(error));
    else
        FeedToHtml(body, html);
    m_browser->SetPage(html);
}

std::wstring CRSSDialog::ErrorPage(const std::wstring& reason)
{
    std::wstring text;
    if (const KZVResourceHandler* h = KZVResourceHandler::pKZVResourceHandler)
        h->LoadStringW(kStrNewsUnreachable, text);
    if (text.empty()) text = L"The news cannot be shown: %1";
    // The reason goes in as plain text, never as a format.
    const size_t at = text.find(L"%1");
    if (at != std::wstring::npos) text.replace(at, 2, reason);
    // Escaping comes after the insertion and so covers the reason too.
    return L"<html><body><h3>" + Escape(text) + L"</h3></body></html>";
}

bool CRSSDialog::FeedToHtml(const std::string& feed, std::wstring& html)
{
    pugi::xml_document doc;
    // No entities from outside: pugixml reads none anyway.
    if (!doc.load_buffer(feed.data(), feed.size())) {
        html = ErrorPage(L"the feed is no valid XML");
        return false;
    }
    // A missing child is an empty node that can be asked for children itself, so one test covers
    // both levels.
    const pugi::xml_node channel = doc.child("rss").child("channel");
    if (!channel) {
        html = ErrorPage(L"the document is no news feed");
        return false;
    }
    html = L"<html><body><h2>" + Escape(Text(channel, "title")) + L"</h2>";
    for (const pugi::xml_node item : channel.children("item")) {
        const std::wstring link = Text(item, "link");
        const std::wstring title = Escape(Text(item, "title"));
        html += L"<h4>";
        html += IsWebLink(link) ? L"<a href=\"" + Escape(link) + L"\">" + title + L"</a>" : title;
        html += L"</h4>";
        const std::wstring date = Text(item, "pubDate");
        if (!date.empty()) html += L"<p><i>" + Escape(date) + L"</i></p>";
        // Markup inside a description shows up as text.
        html += L"<p>" + Escape(Text(item, "description")) + L"</p>";
    }
    html += L"</body></html>";
    return true;
}

} // namespace KZVLib
