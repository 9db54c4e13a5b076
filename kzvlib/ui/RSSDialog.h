#pragma once
// The news dialog: the feed is fetched, its items are shown as a page of our
// own (no remote content runs in the program) and links open in the user's
// browser. A feed that cannot be read shows an error page in the same view.
#include "kzvlib/ui/KZVDialog.h"

#include <wx/html/htmlwin.h>

#include <memory>
#include <string>
#include <thread>

namespace KZVLib {

class CRSSDialog : public CKZVDialog {
public:
    explicit CRSSDialog(wxWindow* parent);
    ~CRSSDialog() override;

    void SetModeless(bool modeless) { m_bModeless = modeless; }
    // An http(s) address, or a local file (the tests' feed).
    void SetFeedAddress(const std::wstring& address) { m_strAddress = address; }
    const std::wstring& GetFeedAddress() const { return m_strAddress; }
    int OnInitDialog() override;
    void OnCancel() override;
    void OnBnClickedBack();
    wxHtmlWindow* GetView() const { return m_browser; }
    // The text of the page shown (for tests and the clipboard).
    wxString GetShownText() const { return m_browser->ToText(); }

    // The page for a feed text; false and an error page when it is no feed.
    static bool FeedToHtml(const std::string& feed, std::wstring& html);
    static std::wstring ErrorPage(const std::wstring& reason);

    static constexpr const wchar_t* kDefaultAddress = L"https://news.colvex.example/rss/news.xml";

private:
    void Navigate();
    void ShowFeed(bool ok, const std::string& body, const std::string& error);

    bool m_bModeless = false;
    std::wstring m_strAddress = kDefaultAddress;
    wxHtmlWindow* m_browser;
    std::thread m_fetch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace KZVLib
