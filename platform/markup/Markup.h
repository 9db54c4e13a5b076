#pragma once
// The XML kit: a document held in memory and walked with a cursor, one level
// at a time. The main position is an element among the children of the
// current parent; IntoElem steps down to its children, OutOfElem back up.
// Files are read as they stand: no DTD is processed and no entity other than
// the five predefined ones and character references is expanded, so nothing
// outside the file is ever read.
#include <memory>
#include <string>
#include <string_view>

class CMarkup {
public:
    CMarkup();
    ~CMarkup();
    CMarkup(const CMarkup&) = delete;
    CMarkup& operator=(const CMarkup&) = delete;

    // Reads and parses the file (UTF-8 path on disk). False when it cannot be
    // read or is not well-formed; the kit is then empty and GetError says why.
    bool Load(const std::wstring& path);
    // Parses a document held in memory, as Load does with a file's bytes.
    bool SetDoc(std::string_view bytes);
    // Why the last Load or SetDoc failed; empty after a success.
    const std::wstring& GetError() const { return m_strError; }

    // Back to the document level, before its root element.
    void ResetPos();
    // Before the first child of the current parent.
    void ResetMainPos();
    // The next element after the main position at this level, of that name
    // (any name when empty); the position stays where it was when none follows.
    bool FindElem(std::wstring_view name = {});
    // The main element becomes the parent; the position is before its first child.
    bool IntoElem();
    // The parent becomes the main element again; false at the document level.
    bool OutOfElem();

    // Of the main element; empty when there is none (or no such attribute).
    std::wstring GetTagName() const;
    std::wstring GetAttrib(std::wstring_view name) const;
    // The text the main element holds.
    std::wstring GetData() const;

    // Writing. A new element with that text after the main position at this
    // level, which it becomes; the first one makes the document.
    bool AddElem(std::wstring_view name, std::wstring_view data = {});
    // Writes the document as UTF-8 with its declaration; a failed write
    // leaves the file as it was.
    bool Save(const std::wstring& path) const;
    // The document as Save writes it.
    std::string GetDoc() const;

private:
    struct Doc;
    std::unique_ptr<Doc> m_pDoc;
    std::wstring m_strError;
};
