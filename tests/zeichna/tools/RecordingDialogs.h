/*
 * Answers the controller's dialog calls at once, so commands that ask the user can run unattended.
 * A test sets ok and the answer fields, runs the command, then reads calls for the order of
 * dialogs and the other fields for what was handed in. Where a dialog returns a result, that
 * result is ok, and values are written back only when it is true, so Cancel leaves the caller's
 * values as they were.
 */
#pragma once
// The controller's dialogs for the tests: each call is written down with
// what the controller handed in, and answered with OK or Cancel and the
// values the test set, as a user would leave them.
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/DrawHandlerDialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace tool_test {

class RecordingDialogs : public Zeichna::DrawHandlerDialogs {
public:
    RecordingDialogs() : m_scope(*this) {}

    bool OptionsDlg(void*, Zeichna::DxfOptionsValues& values) override
    {
        calls.push_back("Options");
        optionsSeen = values;
        // With no answer set, OK returns the controller's own values unchanged, like a user who
        // confirms without editing.
        if (ok && optionsAnswer) values = *optionsAnswer;
        return ok;
    }
    void PropertiesDlg(Zeichna::DrawHandler&, void*) override { calls.push_back("Properties"); }
    void ObjectAttributesDlg(Zeichna::Entity& entity, void*, Zeichna::CDxfDraw&) override
    {
        calls.push_back("ObjectAttributes");
        // Kept only to compare identity; no reference is taken on the entity.
        attributesOf = &entity;
    }
    void LineStyleDlg(Zeichna::DrawHandler&, Zeichna::CDxfDraw*, int spline, int fill, void*) override
    {
        // The arguments become part of the entry: spline 1 and fill 0 give "LineStyle 1 0".
        calls.push_back("LineStyle " + std::to_string(spline) + " " + std::to_string(fill));
    }
    bool MoveDlg(Zeichna::DrawHandler& handler, void*, const Zeichna::MoveDlgRequest& request,
                 Tensa::Vector3f& values) override
    {
        calls.push_back("Move " + std::to_string(request.mode));
        moveRequest = request;
        // The request holds the proposal by pointer, which need not outlive the call, so the value
        // itself is copied here. A null pointer, meaning no proposal, becomes an empty optional.
        moveProposed = request.proposed ? std::optional(*request.proposed) : std::nullopt;
        // The tool active while the dialog is up, which the controller may replace once the call
        // returns. Compare the pointer, but do not rely on the tool still existing.
        toolWhenShown = handler.GetAction();
        if (ok) values = moveAnswer;
        return ok;
    }
    bool RotDlg(Zeichna::DrawHandler& handler, void*, bool apply, Tensa::Vector3d& angles) override
    {
        calls.push_back(apply ? "Rot applied" : "Rot");
        toolWhenShown = handler.GetAction();
        if (ok) angles = rotAnswer;
        return ok;
    }
    bool ZoomDlg(Zeichna::DrawHandler&, void*) override
    {
        calls.push_back("Zoom");
        return ok;
    }
    void BInsertDlg(Zeichna::DrawHandler&, void*, Zeichna::BlockFileChooser chooser) override
    {
        calls.push_back("BInsert");
        // The chooser is only stored, never called, so no file is picked here.
        chooserSeen = chooser;
    }
    bool BMakeDlg(Zeichna::DrawHandler&, int mode, void*, Zeichna::BlockMakeValues& values) override
    {
        calls.push_back("BMake " + std::to_string(mode));
        if (ok) values = blockMake;
        return ok;
    }
    void RoadSheet(RoadSheetKind kind, Zeichna::CDxfDraw&, uint16_t group, const std::wstring&,
                   Zeichna::RoadProps* props, void*) override
    {
        // A kind other than StreetSheet is written as "Cross"; group 3 with StreetSheet gives
        // "Street 3".
        calls.push_back(std::string(kind == StreetSheet ? "Street " : "Cross ") + std::to_string(group));
        sheetProps = props;
    }
    // The hook's part: on OK the height, contents and layer typed go into the
    // controller's text fields.
    bool TextStyleDlg(Zeichna::DrawHandler& handler, void*, gdi::LOGFONTW& font, uint32_t& color) override
    {
        calls.push_back("TextStyle");
        // What the controller proposed is noted first, since the answers below overwrite the same
        // variables and handler fields.
        fontSeen = font;
        colorSeen = color;
        heightSeen = handler.m_fActTextHeight;
        contentsSeen = handler.m_strTextContents;
        // Leaves before an answer is applied, so Cancel changes neither the arguments nor the
        // handler.
        if (!ok) return false;
        // Each answer stands alone: one left unset keeps the controller's value, so a test can
        // change the height and nothing else.
        if (fontAnswer) font = *fontAnswer;
        if (colorAnswer) color = *colorAnswer;
        if (heightAnswer) handler.m_fActTextHeight = *heightAnswer;
        if (contentsAnswer) handler.m_strTextContents = *contentsAnswer;
        // Null means that the user chose no layer. Layer and flag are set together, so the flag is
        // not raised without a layer.
        if (layerAnswer) {
            handler.m_pTextLayer = layerAnswer;
            handler.m_bTextLayerChosen = 1;
        }
        return true;
    }
    bool SaveFileDlg(void*, const Zeichna::SaveFileRequest& request, std::wstring& path) override
    {
        calls.push_back("SaveFile");
        saveRequest = request;
        if (ok) path = savePath;
        return ok;
    }
    bool SegmentCountDlg(void*, int& count) override
    {
        calls.push_back("SegmentCount");
        segmentCountSeen = count;
        if (ok) count = segmentCount;
        return ok;
    }
    bool PurgeDlg(void*, int& mask) override
    {
        calls.push_back("Purge");
        purgeSeen = mask;
        if (ok) mask = purgeAnswer;
        return ok;
    }
    bool GroupNrDlg(void*, uint16_t& group) override
    {
        calls.push_back("GroupNr");
        groupSeen = group;
        if (ok) group = groupAnswer;
        return ok;
    }

    bool LayersDlg(Zeichna::CDxfDraw& draw, void*) override
    {
        calls.push_back("Layers");
        // Shared with LtypesDlg, so it holds the drawing of the later call; calls tells which
        // dialog that was.
        tablesOf = &draw;
        return ok;
    }
    bool LtypesDlg(Zeichna::CDxfDraw& draw, void*) override
    {
        calls.push_back("Ltypes");
        tablesOf = &draw;
        return ok;
    }

    std::vector<std::string> calls;
    // One switch for all the dialogs. A command that opens several gets the same result from each
    // unless the test changes it in between.
    bool ok = true;
    Zeichna::CDxfDraw* tablesOf = nullptr;

    Zeichna::DxfOptionsValues optionsSeen;
    std::optional<Zeichna::DxfOptionsValues> optionsAnswer;
    Zeichna::Entity* attributesOf = nullptr;
    Zeichna::MoveDlgRequest moveRequest;
    std::optional<Tensa::Vector3f> moveProposed;
    // Unlike the optional answers, this one and rotAnswer are written on every OK, so left alone
    // they hand back zeros.
    Tensa::Vector3f moveAnswer{0.0f, 0.0f, 0.0f};
    Tensa::Vector3d rotAnswer{0.0, 0.0, 0.0};
    Zeichna::DrawAction* toolWhenShown = nullptr;
    Zeichna::BlockFileChooser chooserSeen = nullptr;
    Zeichna::BlockMakeValues blockMake;
    Zeichna::RoadProps* sheetProps = nullptr;
    gdi::LOGFONTW fontSeen;
    uint32_t colorSeen = 0;
    float heightSeen = 0.0f;
    std::wstring contentsSeen;
    std::optional<gdi::LOGFONTW> fontAnswer;
    std::optional<uint32_t> colorAnswer;
    std::optional<float> heightAnswer;
    std::optional<std::wstring> contentsAnswer;
    Zeichna::Layer* layerAnswer = nullptr;
    Zeichna::SaveFileRequest saveRequest;
    std::wstring savePath;
    int segmentCount = 10;
    int segmentCountSeen = 0;
    int purgeAnswer = 7;
    int purgeSeen = 0;
    uint16_t groupAnswer = 0;
    // Wider than the uint16_t it records, so that -1 can stand for a dialog that was not shown;
    // group 0 stays distinguishable.
    int groupSeen = -1;

private:
    // Declared last: the other members are ready when it receives this object, and it is destroyed
    // before them.
    Zeichna::ScopedDrawDialogs m_scope;
};

} // namespace tool_test
