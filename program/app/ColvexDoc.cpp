#include "program/app/ColvexDoc.h"

namespace {

// Part n (from 0) of the holder's text.
std::wstring DocStringPart(int n)
{
    std::wstring_view text = CSingleDocHolder::kDocString;
    for (; n > 0; --n) {
        const size_t end = text.find(L'\n');
        if (end == std::wstring_view::npos) return {};
        text.remove_prefix(end + 1);
    }
    return std::wstring(text.substr(0, text.find(L'\n')));
}

} // namespace

CColvexDoc* CSingleDocHolder::OnFileNew()
{
    m_pDocument = std::make_unique<CColvexDoc>();
    return m_pDocument.get();
}

CColvexDoc* CSingleDocHolder::OpenDocumentFile(const std::wstring& path)
{
    auto document = std::make_unique<CColvexDoc>();
    document->SetPathName(path);
    const size_t slash = path.find_last_of(L"/\\");
    document->SetTitle(slash == std::wstring::npos ? path : path.substr(slash + 1));
    m_pDocument = std::move(document);
    return m_pDocument.get();
}

std::wstring CSingleDocHolder::FilterName()
{
    return DocStringPart(3);
}

std::wstring CSingleDocHolder::FilterExtension()
{
    return DocStringPart(4);
}
