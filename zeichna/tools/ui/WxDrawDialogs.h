#pragma once
// The controller's dialogs in windows. The parent pointers the commands pass
// are wxWindow pointers (or null). Dialogs whose windows are not built yet
// end as cancelled and change nothing.
#include "zeichna/tools/DrawHandlerDialogs.h"

namespace Zeichna {

class WxDrawDialogs : public DrawHandlerDialogs {
public:
    bool OptionsDlg(void* parent, DxfOptionsValues& values) override;
    void PropertiesDlg(DrawHandler& handler, void* parent) override;
    void ObjectAttributesDlg(Entity& entity, void* parent, CDxfDraw& draw) override;
    void LineStyleDlg(DrawHandler& handler, CDxfDraw* draw, int splineOption, int fillOptions, void* parent) override;
    bool MoveDlg(DrawHandler& handler, void* parent, const MoveDlgRequest& request, Tensa::Vector3f& values) override;
    bool RotDlg(DrawHandler& handler, void* parent, bool apply, Tensa::Vector3d& angles) override;
    bool ZoomDlg(DrawHandler& handler, void* parent) override;
    void BInsertDlg(DrawHandler& handler, void* parent, BlockFileChooser chooser) override;
    bool BMakeDlg(DrawHandler& handler, int mode, void* parent, BlockMakeValues& values) override;
    void RoadSheet(RoadSheetKind kind, CDxfDraw& draw, uint16_t group, const std::wstring& caption, RoadProps* props,
                   void* parent) override;
    bool TextStyleDlg(DrawHandler& handler, void* parent, gdi::LOGFONTW& font, uint32_t& color) override;
    bool SaveFileDlg(void* parent, const SaveFileRequest& request, std::wstring& path) override;
    bool SegmentCountDlg(void* parent, int& count) override;
    bool PurgeDlg(void* parent, int& mask) override;
    bool GroupNrDlg(void* parent, uint16_t& group) override;
    bool LayersDlg(CDxfDraw& draw, void* parent) override;
    bool LtypesDlg(CDxfDraw& draw, void* parent) override;

    // The toolkit's form of the save request: a file name made of wildcards
    // is no name but the first entry of the filter.
    static void SplitWildcardName(const SaveFileRequest& request, std::wstring& fileName, std::wstring& filter);
};

} // namespace Zeichna
