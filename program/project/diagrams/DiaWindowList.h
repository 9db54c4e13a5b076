#pragma once
// The diagram windows and the project file's section of them: per window its
// command, the imported and multibody flags and its two annotation drawings.
#include "program/project/diagrams/DiaWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
class CDxfDraw;
} // namespace Zeichna

// Every open diagram window, in the order they were made. The list holds
// the diagrams; each window's m_pNext, m_pPrev and m_pList follow it.
class CDiaWindowList {
public:
    CDiaWindowList() = default;
    ~CDiaWindowList();
    CDiaWindowList(const CDiaWindowList&) = delete;
    CDiaWindowList& operator=(const CDiaWindowList&) = delete;

    // A new speed diagram, shown with the show command (0 hidden) and
    // appended; null, and the list unchanged, when its window could not be made.
    CDiaWindow* NewWindow(int show);
    // Takes the window out of the list and destroys it.
    void Unlink(CDiaWindow* window);
    void ShowAll(int show);
    // Rebuilds every window's curves.
    void UpdateAll();
    void InvalidateAll(int erase);
    // The time cursor on every window but the sender; with timeOnly on the
    // distance axis only imported and multibody windows, which are over time.
    void SetCursorAll(double x, int kind, int timeOnly, const CDiaWindow* sender);
    void ReloadMenus();
    int GetCount(int visibleOnly) const;
    bool IsAnyVisible() const;
    CDiaWindow* GetFirst() const { return m_Windows.empty() ? nullptr : m_Windows.front().get(); }

    // The window section for the file's version. Windows with imported
    // curves are not stored. Returns 1.
    int WriteToProFile(Zeichna::CBinOutputFile& file, int32_t version) const;
    // A stored count of 0 keeps the open windows; otherwise the stored
    // windows replace them, command 0 coming back as a speed diagram. A
    // damaged section fails the project open and changes nothing. Returns 1.
    int ReadFromProFile(Zeichna::CBinInputFile& file, int32_t version);

    // For a new project: every window but the first goes (one hidden one is
    // made when there is none) and the first becomes a fresh speed diagram.
    void Reset();
    // Renews the windows' links after a change of m_Windows.
    void Relink();
    // Empties the annotation drawings of every window.
    void ClearAll();

    std::vector<std::unique_ptr<CDiaWindow>> m_Windows;

private:
    void DestroyWindow(std::unique_ptr<CDiaWindow>& window);
};

extern CDiaWindowList g_DiaWindows;
