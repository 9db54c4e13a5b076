#pragma once
// The diagram windows and the project file's section of them: per window its
// command, the imported and multibody flags and its two annotation drawings.
#include "program/diagrams/DiaWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
class CDxfDraw;
} // namespace Zeichna

class CDiaWindowList {
public:
    // The window section for the file's version. Windows with imported
    // curves are not stored. Returns 1.
    int WriteToProFile(Zeichna::CBinOutputFile& file, int32_t version) const;
    // A stored count of 0 keeps the open windows; otherwise the stored
    // windows replace them, command 0 coming back as a speed diagram. A
    // damaged section fails the project open and changes nothing. Returns 1.
    int ReadFromProFile(Zeichna::CBinInputFile& file, int32_t version);

    // For a new project: every window but the first goes (one is made when
    // there is none) and the first becomes a fresh speed diagram.
    void Reset();
    // Empties the annotation drawings of every window.
    void ClearAll();

    std::vector<std::unique_ptr<CDiaWindow>> m_Windows;
};

extern CDiaWindowList g_DiaWindows;
