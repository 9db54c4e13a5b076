// The frame's caption follows the document's title when the frame is idle,
// as the framework's frames do: New, Open, Save As, a language switch and an
// undo step only set the title.
#include "program/windows/frame/ui/MainFrame.h"

#include "program/app/ColvexApp.h"
#include "program/app/ColvexDoc.h"

std::wstring FrameCaption(const std::wstring& documentTitle)
{
    // A project without a name yet leaves no dangling separator in the caption.
    static const std::wstring kSeparator = L" - ";
    if (documentTitle.size() >= kSeparator.size() &&
        documentTitle.compare(documentTitle.size() - kSeparator.size(), kSeparator.size(), kSeparator) == 0)
        return documentTitle.substr(0, documentTitle.size() - kSeparator.size());
    return documentTitle;
}

void CMainFrame::UpdateFrameTitle()
{
    CColvexApp* app = AppIfAny();
    CColvexDoc* document = app ? app->GetDocument() : nullptr;
    if (!document) return;
    const wxString caption = FrameCaption(document->GetTitle());
    if (GetTitle() != caption) SetTitle(caption);
}
