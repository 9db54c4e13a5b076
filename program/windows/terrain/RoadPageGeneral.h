#pragma once
// The road sheet's first page: length, width, resolutions, the height
// tolerance, the course of the axis and the slopes beside the road, and the
// import and export of road definition files. Most values go into the road
// at once, so that the diagram page always shows curves that fit them.
#include "program/model/terrain/RoadPageRules.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <string>

class CRoadParams;
class CRoadSheet;

class CRoadPageGeneral : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 234;
    static constexpr uint32_t kTitle = 40586;
    enum : int {
        IDC_TOTAL_LENGTH = 1162,
        IDC_WIDTH = 1163,
        IDC_RESOLUTION = 1164,
        IDC_HEIGHT_TOLERANCE = 1166,
        IDC_AXIS_MODE = 1201,
        IDC_BS_LEFT = 1168,
        IDC_BS_RIGHT = 1169,
        IDC_DS_LEFT = 1165,
        IDC_DS_RIGHT = 1167,
        IDC_PERCENT_LEFT = 1175,
        IDC_PERCENT_RIGHT = 1176,
        IDC_HEIGHT_LEFT = 1177,
        IDC_RATIO_WIDTH_LEFT = 1178,
        IDC_HEIGHT_RIGHT = 1179,
        IDC_RATIO_WIDTH_RIGHT = 1180,
        IDC_USE_SPROFILE = 1188,
        IDC_SWIDTH_LEFT = 1172,
        IDC_SRES_LEFT = 1174,
        IDC_SWIDTH_RIGHT = 1173,
        IDC_SRES_RIGHT = 1181,
        IDC_IMPORT = 1170,
        IDC_EXPORT = 1171,
        IDC_FIRST_UNIT = 101,
        IDC_LAST_UNIT = 108,
    };
    // The file dialogs' filter.
    static constexpr const wchar_t* kFilter = L"Road Definition Files (*.txt, *.dxf, *.idf)|*.txt;*.dxf;*.idf||";

    explicit CRoadPageGeneral(wxWindow* parent);
    ~CRoadPageGeneral() override;

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    // The import and export with a chosen file, by its upper-cased extension.
    void ImportFile(const std::wstring& path);
    void ExportFile(const std::wstring& path);

    // Set by the sheet.
    CRoadParams* m_pRoad = nullptr;
    CRoadSheet* m_pSheet = nullptr;

    Tavlin::DDXFloat m_totalLength{IDC_TOTAL_LENGTH, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_width{IDC_WIDTH, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_resolution{IDC_RESOLUTION, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_heightTolerance{IDC_HEIGHT_TOLERANCE, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCBIndex m_axisMode{IDC_AXIS_MODE, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_bsLeft{IDC_BS_LEFT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_bsRight{IDC_BS_RIGHT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXFloat m_dsLeft{IDC_DS_LEFT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_dsRight{IDC_DS_RIGHT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_percentLeft{IDC_PERCENT_LEFT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_percentRight{IDC_PERCENT_RIGHT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_heightLeft{IDC_HEIGHT_LEFT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_ratioWidthLeft{IDC_RATIO_WIDTH_LEFT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_heightRight{IDC_HEIGHT_RIGHT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_ratioWidthRight{IDC_RATIO_WIDTH_RIGHT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCheck m_useSProfile{IDC_USE_SPROFILE, Tavlin::DDXControl::Immediate};
    Tavlin::DDXFloat m_sWidthLeft{IDC_SWIDTH_LEFT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_sResolutionLeft{IDC_SRES_LEFT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_sWidthRight{IDC_SWIDTH_RIGHT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_sResolutionRight{IDC_SRES_RIGHT, Tavlin::DDXControl::OnKillFocus};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    void BuildLayout();
    void EnableFields();
    // The slope triple of one side after one of its fields changed.
    void UpdateSlope(bool left, int changedId);
    void OnImport();
    void OnExport();
    // Ends the sheet as cancelled: the terrain drawing took the file.
    void EndSheet();

    std::wstring m_strTitle;
};
