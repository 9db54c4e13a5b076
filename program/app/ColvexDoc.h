#pragma once
// The program's one document and the holder that makes it. The model lives in
// the program-wide objects; the document keeps its path, its title and the
// modified flag, and is never serialised (the project file dispatcher opens
// and saves projects).
#include <memory>
#include <string>

class CColvexDoc {
public:
    const std::wstring& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::wstring& path) { m_strPathName = path; }
    const std::wstring& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::wstring& title) { m_strTitle = title; }
    // Read and written without further effect: no title update, no notification.
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

private:
    std::wstring m_strPathName;
    std::wstring m_strTitle;
    bool m_bModified = false;
};

// The single-document holder: one document at a time, replaced by File New
// and by opening a project file.
class CSingleDocHolder {
public:
    // The holder's text (string 128): its parts are separated by '\n'.
    static constexpr const wchar_t* kDocString =
        L" \nColvex\nColvex\nDateityp Colvex (*.pro)\n.PRO\nColvex.Document\nColvex Document";

    // A fresh, empty document in place of the current one.
    CColvexDoc* OnFileNew();
    // A fresh document that takes the path; the file is not read here.
    CColvexDoc* OpenDocumentFile(const std::wstring& path);
    CColvexDoc* GetDocument() const { return m_pDocument.get(); }
    // The open dialog's filter name and the document extension of kDocString.
    static std::wstring FilterName();
    static std::wstring FilterExtension();

private:
    std::unique_ptr<CColvexDoc> m_pDocument;
};
