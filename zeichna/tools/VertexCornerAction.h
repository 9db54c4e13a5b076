#pragma once
// The base of the vertex fillet and vertex chamfer tools: one polyline, the
// vertex to change and the All option that changes every vertex instead.
#include "platform/util/RefBase.h"
#include "zeichna/tools/CornerAction.h"

#include <string>

namespace Zeichna {

class CDxfLine;

class VertexCornerAction : public CornerAction<DrawAction> {
public:
    static constexpr unsigned kAllOption = 26;
    static constexpr unsigned kAllCaption = 5479;

    ~VertexCornerAction() override;

    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextStage() override;

    bool IsAll() const { return m_bAll; }
    CDxfLine* GetLine() const { return m_line.get(); }
    size_t GetVertex() const { return m_nVertex; }

protected:
    VertexCornerAction(DrawHandler* handler, CDxfLine* line, int vertex);

    int FirstDistanceStage() const override { return 0; }
    // Changes one vertex; true when the polyline changed and a point was inserted.
    virtual bool ChangeVertex(size_t i) = 0;
    // The distances allow a change at all.
    virtual bool CanChange() const = 0;
    // Changes the vertex, or every vertex with All, redraws and ends the tool.
    void Finish() override;

private:
    std::wstring AllCaption();

    util::ref_ptr<CDxfLine> m_line;
    size_t m_nVertex;
    bool m_bAll = false;
    wchar_t m_chOption = 0;
};

} // namespace Zeichna
