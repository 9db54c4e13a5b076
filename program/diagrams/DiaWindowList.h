#pragma once
// The diagram windows as the project file keeps them: per window its command,
// the imported and multibody flags and its two annotation drawings. A plain
// record until the diagram windows take it over.
#include <cstdint>
#include <memory>
#include <vector>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
class CDxfDraw;
} // namespace Zeichna

struct CDiaWindow {
    CDiaWindow();
    ~CDiaWindow();

    // The command of the window's diagram type; 0 for types without one.
    int32_t m_nCommand = 341;
    int32_t m_bImported = 0;
    int32_t m_bMultibody = 0;
    std::unique_ptr<Zeichna::CDxfDraw> m_TimeDrawing;
    std::unique_ptr<Zeichna::CDxfDraw> m_DistanceDrawing;
};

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
