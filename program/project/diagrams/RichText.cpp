/*
 * Builds and measures formatted text held as a list of paragraphs, each a row of runs. New text
 * passes through Append, which cuts it at line ends, to AddRun, which lengthens the last run or
 * starts another. AppendGroup adds an inherited format and shared tab stops on top of that. The
 * constructor, SetParagraphs and Clear each leave at least one paragraph, and the code that takes
 * the last paragraph or subtracts one from the count relies on it.
 */
#include "program/project/diagrams/RichText.h"

#include <algorithm>
#include <utility>

size_t RichParagraph::Length() const
{
    size_t n = 0;
    for (const RichRun& r : runs) n += r.text.size();
    return n;
}

std::wstring RichParagraph::Text() const
{
    std::wstring text;
    for (const RichRun& r : runs) text += r.text;
    return text;
}

RichTextDocument::RichTextDocument() : m_paragraphs(1) {}

void RichTextDocument::SetParagraphs(std::vector<RichParagraph> paragraphs)
{
    m_paragraphs = std::move(paragraphs);
    if (m_paragraphs.empty()) m_paragraphs.emplace_back();
}

void RichTextDocument::Clear()
{
    m_paragraphs.assign(1, RichParagraph{});
}

size_t RichTextDocument::Length() const
{
    // Paragraphs "ab" and "c" give 1 + 2 + 1 = 4, while PlainText returns 5 characters because it
    // writes the line end as two.
    size_t n = m_paragraphs.size() - 1;
    for (const RichParagraph& p : m_paragraphs) n += p.Length();
    return n;
}

std::wstring RichTextDocument::PlainText() const
{
    std::wstring text;
    for (size_t i = 0; i < m_paragraphs.size(); ++i) {
        if (i) text += L"\r\n";
        text += m_paragraphs[i].Text();
    }
    return text;
}

RichCharFormat RichTextDocument::EndFormat() const
{
    // Paragraphs without runs are passed over, so after a line end the format of the text before
    // it still counts.
    for (auto p = m_paragraphs.rbegin(); p != m_paragraphs.rend(); ++p)
        if (!p->runs.empty()) return p->runs.back().format;
    return RichCharFormat{};
}

void RichTextDocument::AddRun(RichParagraph& paragraph, const std::wstring& text, const RichCharFormat& format)
{
    if (text.empty()) return;
    if (!paragraph.runs.empty() && paragraph.runs.back().format == format)
        paragraph.runs.back().text += text;
    else
        paragraph.runs.push_back({text, format});
}

void RichTextDocument::Append(const std::wstring& text, const RichCharFormat& format)
{
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of(L"\r\n", start);
        AddRun(m_paragraphs.back(), text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start),
               format);
        if (end == std::wstring::npos) break;
        RichParagraph next;
        next.tabs = m_paragraphs.back().tabs;
        next.align = m_paragraphs.back().align;
        next.bullet = m_paragraphs.back().bullet;
        m_paragraphs.push_back(std::move(next));
        // In "a\r\nb" end is 1 and start becomes 3, so the pair ends one paragraph. A pair split
        // over two calls ends two.
        start = end + (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1);
        if (start == text.size()) break;
    }
}

void RichTextDocument::AppendGroup(const std::vector<int32_t>& tabs, const std::wstring& text, bool bold)
{
    // Taken before Append adds paragraphs, so the one the text starts in gets the tabs as well.
    const size_t first = m_paragraphs.size() - 1;
    RichCharFormat format = EndFormat();
    format.bold = bold;
    Append(text, format);
    SetTabsFrom(first, std::vector<int32_t>(tabs.begin(), tabs.begin() + std::min(tabs.size(), kMaxTabs)));
}

void RichTextDocument::SetTabsFrom(size_t first, const std::vector<int32_t>& tabs)
{
    for (size_t i = first; i < m_paragraphs.size(); ++i) m_paragraphs[i].tabs = tabs;
}

void RichTextDocument::SetFont(const std::wstring& face, uint8_t charSet, int32_t sizeTwips)
{
    for (RichParagraph& p : m_paragraphs)
        for (RichRun& r : p.runs) {
            r.format.face = face;
            r.format.charSet = charSet;
            r.format.sizeTwips = sizeTwips;
        }
    for (RichParagraph& p : m_paragraphs) {
        // Runs that now look alike become one.
        std::vector<RichRun> runs;
        for (RichRun& r : p.runs) {
            if (!runs.empty() && runs.back().format == r.format)
                runs.back().text += r.text;
            else
                runs.push_back(std::move(r));
        }
        p.runs = std::move(runs);
    }
}
