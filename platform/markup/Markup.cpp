/*
 * Wraps a pugixml tree in a cursor made of two nodes: the current parent, and the main position
 * among its children. Load reads a file's bytes and passes them to SetDoc, which parses them and
 * puts the cursor at the document level. FindElem moves along siblings, IntoElem and OutOfElem
 * change level, and the getters read the element the cursor is on. AddElem inserts at the cursor,
 * and Save writes the text GetDoc produces. Names and text are wide strings to the caller and
 * UTF-8 in the tree.
 */
#include "platform/markup/Markup.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

struct CMarkup::Doc {
    pugi::xml_document doc;
    pugi::xml_node parent; // whose children the main position walks
    pugi::xml_node main;   // null: before the first child
};

namespace {

// Text and other nodes that are not elements never match, even when the name is empty.
bool NameMatches(const pugi::xml_node& node, const std::string& name)
{
    return node.type() == pugi::node_element && (name.empty() || name == node.name());
}

} // namespace

CMarkup::CMarkup() = default;
CMarkup::~CMarkup() = default;

bool CMarkup::Load(const std::wstring& path)
{
    // Dropped first, so that each early return below leaves no old document behind.
    m_pDoc.reset();
    const std::filesystem::path file(fw::ToUtf8(path));
    std::error_code ec;
    // A folder or a device opens like a file but has no document in it.
    if (!std::filesystem::is_regular_file(file, ec)) {
        m_strError = path + L": no such file";
        return false;
    }
    // Binary, so that no line-end translation alters the bytes before the parser detects their
    // encoding.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        m_strError = path + L": cannot be read";
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!SetDoc(bytes)) {
        // SetDoc has already stored the parser's reason; the path goes in front of it.
        m_strError = path + L": " + m_strError;
        return false;
    }
    return true;
}

bool CMarkup::SetDoc(std::string_view bytes)
{
    m_pDoc.reset();
    auto doc = std::make_unique<Doc>();
    // The defaults leave a DTD unread and unknown entities as they stand.
    const pugi::xml_parse_result result =
        doc->doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        m_strError = fw::FromUtf8(result.description()) + L" at byte " + std::to_wstring(result.offset);
        return false;
    }
    m_strError.clear();
    // The tree moves in only after a clean parse, and before ResetPos, which works on m_pDoc.
    m_pDoc = std::move(doc);
    ResetPos();
    return true;
}

void CMarkup::ResetPos()
{
    if (!m_pDoc) return;
    m_pDoc->parent = m_pDoc->doc;
    m_pDoc->main = pugi::xml_node();
}

void CMarkup::ResetMainPos()
{
    if (m_pDoc) m_pDoc->main = pugi::xml_node();
}

bool CMarkup::FindElem(std::wstring_view name)
{
    if (!m_pDoc) return false;
    const std::string wanted = fw::ToUtf8(name);
    // Starting after the main position makes repeated calls step through the matches: among
    // children a, b, a, the name a stops at the first, then the third, then gives false.
    pugi::xml_node n = m_pDoc->main ? m_pDoc->main.next_sibling() : m_pDoc->parent.first_child();
    for (; n; n = n.next_sibling()) {
        if (NameMatches(n, wanted)) {
            m_pDoc->main = n;
            return true;
        }
    }
    return false;
}

bool CMarkup::IntoElem()
{
    if (!m_pDoc || !m_pDoc->main) return false;
    m_pDoc->parent = m_pDoc->main;
    m_pDoc->main = pugi::xml_node();
    return true;
}

bool CMarkup::OutOfElem()
{
    if (!m_pDoc || m_pDoc->parent == m_pDoc->doc) return false;
    // The main position takes the old parent before parent moves up, so the next FindElem goes on
    // after the element just left.
    m_pDoc->main = m_pDoc->parent;
    m_pDoc->parent = m_pDoc->parent.parent();
    return true;
}

std::wstring CMarkup::GetTagName() const
{
    if (!m_pDoc || !m_pDoc->main) return {};
    return fw::FromUtf8(m_pDoc->main.name());
}

std::wstring CMarkup::GetAttrib(std::wstring_view name) const
{
    if (!m_pDoc || !m_pDoc->main) return {};
    // A missing attribute yields an empty value in pugixml, so absent and empty look alike to the
    // caller.
    return fw::FromUtf8(m_pDoc->main.attribute(fw::ToUtf8(name).c_str()).value());
}

std::wstring CMarkup::GetData() const
{
    if (!m_pDoc || !m_pDoc->main) return {};
    return fw::FromUtf8(m_pDoc->main.text().get());
}

bool CMarkup::AddElem(std::wstring_view name, std::wstring_view data)
{
    if (name.empty()) return false;
    if (!m_pDoc) {
        m_pDoc = std::make_unique<Doc>();
        ResetPos();
    }
    Doc& d = *m_pDoc;
    // Without a main position the element goes last among the children, not first.
    pugi::xml_node n =
        d.main ? d.parent.insert_child_after(pugi::node_element, d.main) : d.parent.append_child(pugi::node_element);
    if (!n) return false;
    n.set_name(fw::ToUtf8(name).c_str());
    if (!data.empty()) n.text().set(fw::ToUtf8(data).c_str());
    // The cursor rests on the new element, so giving it children takes IntoElem first.
    d.main = n;
    return true;
}

namespace {

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

} // namespace

std::string CMarkup::GetDoc() const
{
    if (!m_pDoc) return {};
    StringWriter out;
    // parse_default keeps no declaration from the source, so the default format writes one.
    m_pDoc->doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.text;
}

bool CMarkup::Save(const std::wstring& path) const
{
    if (!m_pDoc) return false;
    fw::FileReplacer file{std::filesystem::path(fw::ToUtf8(path))};
    if (!file.IsOpen()) return false;
    if (!file.Write(GetDoc())) {
        file.Abandon();
        return false;
    }
    return file.Commit();
}
