#pragma once
// The values window's text without the window: paragraphs that carry their
// tab stops, alignment and bullet, each a row of runs of one character
// format. The window shows it and hands the user's edits back; the report
// writes into it; files are read into and written from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ParagraphAlign : uint8_t { Left, Centre, Right };

struct RichCharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::wstring face = L"Arial";
    uint8_t charSet = 0;
    int32_t sizeTwips = 160;
    bool operator==(const RichCharFormat&) const = default;
};

struct RichRun {
    std::wstring text;
    RichCharFormat format;
    bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
    std::vector<int32_t> tabs; // twips
    ParagraphAlign align = ParagraphAlign::Left;
    bool bullet = false;
    std::vector<RichRun> runs;

    size_t Length() const;
    std::wstring Text() const;
    bool operator==(const RichParagraph&) const = default;
};

class RichTextDocument {
public:
    // Tab stops a paragraph can hold, as many as the window's control keeps.
    static constexpr size_t kMaxTabs = 32;

    RichTextDocument();

    // Never empty: the last paragraph is the one text is appended to.
    const std::vector<RichParagraph>& Paragraphs() const { return m_paragraphs; }
    // Replaces the whole text; an empty list leaves one empty paragraph.
    void SetParagraphs(std::vector<RichParagraph> paragraphs);
    void Clear();

    // Characters held, a line end counting one.
    size_t Length() const;
    int LineCount() const { return static_cast<int>(m_paragraphs.size()); }
    // The text with "\r\n" line ends.
    std::wstring PlainText() const;

    // "\r\n", "\r" and "\n" each end a paragraph; a new paragraph takes the
    // paragraph format of the one it splits from.
    void Append(const std::wstring& text, const RichCharFormat& format);
    // The format new text takes when nothing else is said: that of the last run.
    RichCharFormat EndFormat() const;

    // Appends text as a group that shares tabs (at most kMaxTabs kept) and
    // boldness, the way a rich-edit control applies a format to a new range:
    // the tabs go to every paragraph the range touches, the one it starts in
    // too; bold goes to the new characters only.
    void AppendGroup(const std::vector<int32_t>& tabs, const std::wstring& text, bool bold);
    // Paragraph formats from paragraph first to the last one.
    void SetTabsFrom(size_t first, const std::vector<int32_t>& tabs);
    // Every run gets the face, character set and size; attributes stay.
    void SetFont(const std::wstring& face, uint8_t charSet, int32_t sizeTwips);

    bool operator==(const RichTextDocument&) const = default;

private:
    static void AddRun(RichParagraph& paragraph, const std::wstring& text, const RichCharFormat& format);
    std::vector<RichParagraph> m_paragraphs;
};
