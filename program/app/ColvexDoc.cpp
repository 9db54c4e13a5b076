/*
 * Checks the length of client arrays and hands out one document that is reused, so its pointer
 * outlives new and opened projects.
 */
#include "program/app/ColvexDoc.h"

#include "platform/fw/MessageService.h"

bool DocArray::Holds(int64_t n) const
{
    // Extra values pass: eight satisfy n = 6, and n = 0 accepts a valid empty array.
    if (valid && n >= 0 && values.size() >= static_cast<uint64_t>(n)) return true;
    fw::ShowMessage(L"Failed to access array data");
    return false;
}

CColvexDoc::CColvexDoc() : strTest("Hello from Colvex") {}

bool CColvexDoc::OnNewDocument()
{
    m_strPathName.clear();
    m_strTitle.clear();
    m_bModified = false;
    return true;
}

CColvexDoc* CSingleDocHolder::OnFileNew()
{
    if (!m_pDocument) m_pDocument = std::make_unique<CColvexDoc>();
    m_pDocument->OnNewDocument();
    return m_pDocument.get();
}

CColvexDoc* CSingleDocHolder::OpenDocumentFile(const std::wstring& path)
{
    CColvexDoc* document = OnFileNew();
    document->SetPathName(path);
    // C:\a\b.x gives the title b.x; a path ending in a separator gives an empty one.
    const size_t slash = path.find_last_of(L"/\\");
    document->SetTitle(slash == std::wstring::npos ? path : path.substr(slash + 1));
    return document;
}
