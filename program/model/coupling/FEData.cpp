/*
 * Keeps one finite-element model with its stored results and connects it to the surrounding
 * program. A model arrives from a model file, a mesh import or the project body, is prepared, gets
 * its run callbacks and then replaces or extends the one held. While it runs, the model calls back
 * into the document, which stores the step, updates the time and the views and tells the run
 * whether to go on. Drawing passes through an adapter that turns the library's lines, polygons and
 * texts into calls on the view's context. Small link objects forward outside calls to whichever
 * document is installed and do nothing, or report failure, when there is none.
 */
#include "program/model/coupling/FEData.h"

#include "platform/elastra/FEError.h"
#include "platform/elastra/SubChunk.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/EventPump.h"
#include "platform/fw/KeyState.h"
#include "program/core/AppFrameLink.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/coupling/FEDataLinks.h"
#include "program/model/coupling/FEModelChunkLink.h"
#include "program/model/coupling/OccupantLinks3D.h"
#include "program/model/vehicle/RunCouplings.h"
#include "rastex/PixelEdits.h"
#include "rastex/WholeBitmap.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/render/DrawContext.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/elastra/FEDrawTarget.h"

#include <omp.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <optional>

// Set by the constructor and cleared by the destructor; listeners find the document through it
// when they register and unregister.
CFEData* g_pFEData = nullptr;

namespace {

constexpr uint32_t kStrAppendModel = 384;

// Project save codes that must not carry results: the recovery copy and the undo snapshots.
bool LeavesResultsOut(int op)
{
    return op == 103 || op == 106 || op == 107;
}

void ShowFailure(const std::exception& e)
{
    fw::Messages().Show(fw::MessageRecord{fw::FromUtf8(e.what()), {}, fw::MB_OK, g_hwndView});
}

std::string Narrow(const std::wstring& path)
{
    return fw::ToUtf8(path);
}

// The message level's bit for files that are not where the project says.
constexpr int32_t kShowFileMessages = 0x4;

// A run writes its results and tracker files beside the model file: only a
// full path into a folder that exists gives them a place. A relative name
// would put them wherever the program runs.
bool RunFilesHaveAPlace(const std::string& modelFile)
{
    // An empty name is not absolute and so has no place. Only the parent folder is tested, so a
    // model file that is itself gone still counts as long as its folder exists.
    const std::filesystem::path path(modelFile);
    std::error_code ec;
    // The error code overload makes an unreachable drive or a bad path answer false instead of
    // throwing.
    return path.is_absolute() && std::filesystem::is_directory(path.parent_path(), ec);
}

void TellModelFileMissing(const std::string& modelFile)
{
    if (!(g_nMessageLevel & kShowFileMessages)) return;
    const std::wstring text = L"The finite-element model file \"" + fw::FromUtf8(modelFile) +
                              L"\" was not found. The model stays in the project; its runs write no result "
                              L"or tracker files.";
    fw::Messages().Show(fw::MessageRecord{text, {}, fw::MB_OK | fw::MB_ICONEXCLAMATION, g_hwndView});
}

// Esc waiting in the queue stops a run.
bool EscapePending()
{
    // Only the one event that the peek returns is looked at, so an Esc that waits behind another
    // event does not count yet.
    const fw::PendingEvent next = fw::PeekEvent();
    return next.kind == fw::PendingEvent::KeyDown && next.key == fw::VK_ESCAPE;
}

// Large model files take a while to read.
bool IsLargeFile(const std::wstring& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(path), ec);
    // The limit is 10485760 bytes and must be exceeded. If the size cannot be read the answer is
    // false, and the error is left to the code that opens the file.
    return !ec && size > 10u * 1024 * 1024;
}

bool SameNameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed. Such bytes of a UTF-8 name are compared one
    // by one, not as letters.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Works on lists whose entries are pointers to objects with m_strName.
template <class List>
std::string UniqueName(const List& list, const std::string& name)
{
    auto taken = [&](const std::string& candidate) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto& o) { return SameNameNoCase(o->m_strName, candidate); });
    };
    std::string candidate = name;
    // The number is put after the given name, not after the last candidate: with "Steel" and
    // "steel_1" in the list, "Steel" is taken, "Steel_1" is taken as case does not count, and
    // "Steel_2" is returned.
    for (int n = 1; taken(candidate); ++n) candidate = name + "_" + std::to_string(n);
    return candidate;
}

// The document the links below reach; null while none is installed.
CFEData* g_linkedDoc = nullptr;

// Carries the model chunk between the project file and the installed document. Errors thrown for a
// damaged body pass through Read to the caller.
class DocumentChunkLink : public FEModelChunkLink {
public:
    bool Write(std::vector<uint8_t>& body, int op) override
    {
        // False leaves the body untouched. The test is made here because WriteToProFile returns 1
        // with or without a model.
        if (!g_linkedDoc || !g_linkedDoc->Model()) return false;
        g_linkedDoc->WriteToProFile(body, op);
        return true;
    }
    void Read(const std::string& body) override
    {
        if (g_linkedDoc) g_linkedDoc->ReadFromProFile(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    }
};

DocumentChunkLink g_chunkLink;

// The 3D window draws the model at its time shown.
class DocumentDrawLink3D : public View3DFiniteElementLink {
public:
    void Draw(Zeichna::DrawContext& dc, double t) override
    {
        // Passing the time, even 0, is what selects the stored results; a null time would draw the
        // plain elements.
        if (g_linkedDoc) g_linkedDoc->Draw(dc, &t);
    }
};

DocumentDrawLink3D g_drawLink3D;

// The program's reset, the forward run, the object files and the project's
// result time range reach the document here.
class DocumentLink : public FEDataLink {
public:
    void ClearFEModel() override
    {
        if (g_linkedDoc) g_linkedDoc->Clear();
    }
    void SimulateTo(double dt) override
    {
        if (g_linkedDoc) g_linkedDoc->SimulateTo(dt);
    }
    bool LoadFEModel(const std::wstring& path) override
    {
        if (!g_linkedDoc) return false;
        g_linkedDoc->LoadModel(path);
        // LoadModel shows its own errors and returns nothing, so success is judged by whether a
        // model is there afterwards.
        return g_linkedDoc->Model() != nullptr;
    }
    bool SaveFEModel(const std::wstring& path) override
    {
        if (!g_linkedDoc || !g_linkedDoc->Model()) return false;
        try {
            g_linkedDoc->SaveModel(path);
        } catch (const std::exception& e) {
            ShowFailure(e);
            return false;
        }
        return true;
    }
    bool GetFEResultTimeRange(double& firstMs, double& lastMs) override
    {
        // Results without a step have no time range, so they count as none and both times stay as
        // the caller set them.
        if (!g_linkedDoc || !g_linkedDoc->Model() || !g_linkedDoc->Results() ||
            g_linkedDoc->Results()->StepCount() == 0)
            return false;
        g_linkedDoc->GetMinMaxTime(firstMs, lastMs);
        return true;
    }
};

DocumentLink g_documentLink;

// The library's 0xRRGGBB as the context's colour word.
uint32_t ContextColor(uint32_t rgb)
{
    // Swaps the outer two bytes and keeps green in the middle: 0xFF8000 becomes 0x0080FF.
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// The library draws through the view's context. The context fills a polygon
// with one colour: the mean of its vertices' colours or scale places.
class ContextDrawTarget : public run::FEDrawTarget {
public:
    explicit ContextDrawTarget(Zeichna::DrawContext& dc) : m_dc(dc) {}
    void Line(const run::Vec3& a, const run::Vec3& b, uint32_t rgb) override
    {
        m_dc.SetPen(Zeichna::PenStyle{0, 0, ContextColor(rgb)});
        m_dc.DrawLine(Point(a), Point(b));
    }
    void Polygon(const run::Vec3* points, const uint32_t* rgb, int count) override
    {
        // Guards the division by the count below.
        if (count <= 0) return;
        unsigned r = 0, g = 0, b = 0;
        for (int i = 0; i < count; ++i) {
            // The channels are summed apart so that one cannot carry into the next. The division
            // drops the fraction: 0xFF0000 and 0x0000FF give 255 / 2 = 127 for red and blue, so
            // 0x7F007F before the swap.
            r += rgb[i] >> 16 & 0xFF;
            g += rgb[i] >> 8 & 0xFF;
            b += rgb[i] & 0xFF;
        }
        const unsigned n = static_cast<unsigned>(count);
        Fill(points, count, ContextColor((r / n) << 16 | (g / n) << 8 | b / n));
    }
    void FalseColorPolygon(const run::Vec3* points, const float* coords, int count, const void* texture) override
    {
        if (count <= 0) return;
        double sum = 0;
        for (int i = 0; i < count; ++i) sum += coords[i];
        // The mean place is limited to the scale's range: 0.2, 0.4 and 0.6 give 0.4, while a mean
        // of 1.3 is drawn as 1.0.
        const double place = std::clamp(sum / count, 0.0, 1.0);
        // The texture only tells whether there is a scale; its pixels are not read. GetFalseColor
        // already returns the context's byte order, so ContextColor must not be applied again.
        // Without a texture the polygon is white.
        Fill(points, count, texture ? static_cast<uint32_t>(GetFalseColor(place)) : 0xFFFFFFu);
    }
    void Marker(const run::Vec3& p, uint32_t rgb) override
    {
        m_dc.SetPen(Zeichna::PenStyle{0, 0, ContextColor(rgb)});
        // A named local is needed because DrawMarkers takes the address of the points and their
        // stride.
        const Tensa::Vector3d at = Point(p);
        m_dc.DrawMarkers(1, &at, sizeof at, 3, Zeichna::DrawContext::MarkerSquare);
    }
    void Text(const run::Vec3& p, const std::string& text, uint32_t rgb) override
    {
        m_dc.SetTextColor(ContextColor(rgb));
        const std::wstring w = fw::FromUtf8(text);
        m_dc.DrawTextW(Tensa::Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)),
                       w.c_str(), static_cast<int>(w.size()));
    }

private:
    static Tensa::Vector3d Point(const run::Vec3& p) { return Tensa::Vector3d(p.x, p.y, p.z); }
    void Fill(const run::Vec3* points, int count, uint32_t color)
    {
        Tensa::Vector3d pts[8];
        // The count is limited to the size of the fixed array, so at most the first eight points
        // are drawn.
        const int n = std::min(count, 8);
        for (int i = 0; i < n; ++i) pts[i] = Point(points[i]);
        m_dc.SetBrush(Zeichna::BrushStyle{0, 0, color});
        m_dc.DrawPolygon(static_cast<size_t>(n), pts, 0);
    }
    Zeichna::DrawContext& m_dc;
};

// The factory used unless SetModelFactory puts another in place.
std::unique_ptr<run::ModelSmp> DefaultModel(int threads, const std::string& path)
{
    return std::make_unique<run::ModelSmp>(threads, path);
}

} // namespace

CFEDataListener::CFEDataListener()
{
    // A listener made while no document exists is not registered, and is not added later when one
    // appears.
    if (g_pFEData) g_pFEData->m_Listeners.push_back(this);
}

CFEDataListener::~CFEDataListener()
{
    // The list belongs to the document, so once that is gone there is nothing to leave.
    if (!g_pFEData) return;
    auto& list = g_pFEData->m_Listeners;
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
}

// Builds the colour scale as a bitmap one pixel wide and makes this document the one that
// g_pFEData names.
CFEData::CFEData() : m_Factory(DefaultModel)
{
    HDIB dib = CreateEmptyDIB_RGB(1, 256);
    // Rows are stored bottom-up: value 0 at the bottom.
    for (int i = 0; i < 256; ++i) {
        // Dividing by 255.0 reaches both ends of the scale: i = 0 gives 0.0 in row 255, and i =
        // 255 gives exactly 1.0 in row 0.
        const COLORREF c = GetFalseColor(i / 255.0);
        SetPixelVal(dib, 0, 255 - i, gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c));
    }
    m_pTexture = new Zeichna::CTextureEntry(dib);
    // This is the reference that the destructor releases, or that TakeTexture hands to its caller.
    m_pTexture->AddRef();
    g_pFEData = this;
}

CFEData::~CFEData()
{
    // Only the document that is still registered clears the pointer, so a later one keeps its
    // place.
    if (g_pFEData == this) g_pFEData = nullptr;
    if (m_pTexture) m_pTexture->Release();
}

Zeichna::CTextureEntry* CFEData::TakeTexture()
{
    Zeichna::CTextureEntry* t = m_pTexture;
    // Clearing the member passes the reference on: the destructor then finds null and does not
    // release it a second time.
    m_pTexture = nullptr;
    return t;
}

void CFEData::Save()
{
    fw::AppProfile().WriteInt(L"SETTINGS", L"FEUSEMULTITHREAD", m_bMultiThread ? 1 : 0);
}

void CFEData::Load()
{
    // A missing entry counts as 1, so several threads are used by default once the settings are
    // loaded; until then the member is false.
    m_bMultiThread = fw::AppProfile().GetInt(L"SETTINGS", L"FEUSEMULTITHREAD", 1) != 0;
}

int CFEData::ThreadCount() const
{
    // At least one thread, whatever number of processors is reported.
    return m_bMultiThread ? std::max(1, omp_get_num_procs()) : 1;
}

std::unique_ptr<run::ModelSmp> CFEData::NewModel(const std::string& path) const
{
    // The thread count is read when a model is built, so a changed setting takes effect with the
    // next model and not in the one already held.
    return m_Factory(ThreadCount(), path);
}

// Brings a model that was just read, merged or reset into a state to run from: the library's
// preparation first, then the simulation's start values.
void CFEData::PrepareModel(run::ModelSmp& model) const
{
    model.PrepareModel();
    model.InitSimulation();
}

// The callbacks belong to the model object, so this must follow each time m_pModel is given a new
// one; without it a run stores no steps and cannot be stopped with Esc.
void CFEData::AttachRefresh()
{
    m_pModel->SetFERefreshCallback([this] { return FERefreshCallback(); });
    // Between outputs too, so that a run with few of them can be stopped.
    m_pModel->SetFECancelCheck(EscapePending);
}

// Asks only when there is a model to append to, so a first load goes ahead without a question.
bool CFEData::AskAppend() const
{
    if (!m_pModel) return false;
    const int answer = fw::Messages().Show(
        fw::MessageRecord{LoadAppString(kStrAppendModel), {}, fw::MB_YESNO | fw::MB_ICONQUESTION, g_hwndView});
    return answer == fw::IDNO;
}

// Reads a model file in place of the current model or adds it to that. Errors are shown here and
// do not reach the caller.
void CFEData::LoadModel(const std::wstring& path)
{
    const std::string file = Narrow(path);
    const bool append = AskAppend();
    std::optional<fw::ScopedWaitCursor> wait;
    // Starts after the question has been answered, so the wait cursor does not cover the message
    // box, and lasts until the function returns.
    if (IsLargeFile(path)) wait.emplace();
    try {
        if (append) {
            // A second model that fails leaves the user's model as it was.
            std::unique_ptr<run::ModelSmp> other = NewModel(file);
            other->ReadModel(file);
            PrepareModel(*other);
            m_pModel->AppendModel(*other);
        } else {
            // The old model is freed before the new one is built, so the two never take up memory
            // together. The price is that a failed read leaves no model, as the handler below
            // confirms.
            m_pModel.reset();
            m_pModel = NewModel(file);
            m_pModel->ReadModel(file);
        }
        // Serves both branches. After an append it is needed again, since the merged model has
        // nodes and elements that its earlier preparation did not know.
        PrepareModel(*m_pModel);
    } catch (const std::exception& e) {
        if (!append) m_pModel.reset();
        ShowFailure(e);
        return;
    }
    AttachRefresh();
    NotifyListeners();
}

void CFEData::ImportGmshModel(const std::wstring& path)
{
    const std::string mesh = Narrow(path);
    // The model gets a file name derived from the mesh's, since its own files are named by the
    // model file and not by the mesh.
    const std::string name = run::ModelSmp::ModelFileForMesh(mesh);

    const bool append = AskAppend();
    std::optional<fw::ScopedWaitCursor> wait;
    if (IsLargeFile(path)) wait.emplace();
    // As in LoadModel, the mesh is read into a model of its own first, so an unreadable mesh does
    // not touch the current one.
    if (append) {
        try {
            std::unique_ptr<run::ModelSmp> other = NewModel(name);
            other->ImportGmsh(mesh);
            PrepareModel(*other);
            m_pModel->AppendModel(*other);
        } catch (const std::exception& e) {
            ShowFailure(e);
            return;
        }
    } else {
        m_pModel.reset();
        m_pModel = NewModel(name);
        try {
            m_pModel->ImportGmsh(mesh);
        } catch (const std::exception& e) {
            m_pModel.reset();
            ShowFailure(e);
            return;
        }
    }
    try {
        PrepareModel(*m_pModel);
        AttachRefresh();
        run::Controlset& c = m_pModel->GetControlset();
        // The control set counts in milliseconds: an end time of 100.0 is 0.1 s, and an interval
        // of 1.0 asks for an output every millisecond.
        c.SetTimeStep(0.0);
        c.SetEndTime(100.0);
        c.SetOutputInterval(1.0);
    } catch (const std::exception& e) {
        m_pModel.reset();
        ShowFailure(e);
        return;
    }
    NotifyListeners();
}

void CFEData::SaveModel(const std::wstring& path)
{
    if (m_pModel) m_pModel->SaveModel(Narrow(path));
}

std::wstring CFEData::GetModelFileName() const
{
    return m_pModel ? fw::FromUtf8(m_pModel->getFilename()) : std::wstring();
}

void CFEData::SetModelFileName(const std::string& path)
{
    if (m_pModel) m_pModel->setFilename(path);
}

// Writes the file name as a 4-byte length and its bytes without a closing zero, then the
// sub-chunks. With a name of 8 bytes the first sub-chunk starts at offset 12, which is where
// ReadFromProFile looks for it. Without a model nothing is written.
int CFEData::WriteToProFile(std::vector<uint8_t>& out, int op) const
{
    if (!m_pModel) return 1;
    const std::string& name = m_pModel->getFilename();
    const int32_t n = static_cast<int32_t>(name.size());
    const auto* p = reinterpret_cast<const uint8_t*>(&n);
    out.insert(out.end(), p, p + 4);
    out.insert(out.end(), name.begin(), name.end());
    m_pModel->WriteParts(out);
    m_pModel->WriteConstraints(out);
    m_pModel->WriteLoads(out);
    m_pModel->WriteMaterials(out);
    m_pModel->WriteNodes(out);
    m_pModel->WriteElements(out);
    m_pModel->WriteTrackers(out);
    m_pModel->WriteControlsets(out);
    // Results are written last, and only if at least one step is stored and the save code allows
    // them.
    if (m_pResults && m_pResults->StepCount() > 0 && !LeavesResultsOut(op)) m_pResults->WriteData(out);
    return 1;
}

int CFEData::ReadFromProFile(const uint8_t* body, size_t size)
{
    // Dropped before anything is parsed, so that an exception from here on leaves no model instead
    // of the old one.
    m_pModel.reset();
    run::ChunkReader head(body, size);
    const std::string name = head.Text();
    // The files would be named by the part before the zero byte.
    if (name.find('\0') != std::string::npos) throw run::FEError("The finite-element model's file name is damaged.");
    // The body is read into a local model that becomes the document's only after every sub-chunk
    // and the preparation have succeeded.
    std::unique_ptr<run::ModelSmp> model = NewModel(name);
    std::unique_ptr<run::CResultsData> results;
    // Skips the 4-byte length and the name just read.
    size_t pos = 4 + name.size();
    // The walk ends at the body's end; a size that does not fit is a damaged file.
    while (size - pos >= run::kSubChunkHeader) {
        const uint8_t* sub = body + pos;
        run::ChunkReader header(sub, run::kSubChunkHeader);
        // The third number is the size of the whole sub-chunk with its header, not of the data
        // alone.
        const int32_t id = header.Int(), version = header.Int(), whole = header.Int();
        // The parts' id lies outside the range of the others and is tested by itself.
        const bool known = (id >= run::kChunkNodes && id <= run::kChunkResults) || id == run::kChunkParts;
        if (!known) break; // an unknown id ends the model's part; its size is not ours to trust
        // A size below the header would make the data length wrap around, and a size of 0 would
        // keep the walk on the same spot for ever. The upper limit keeps pos from passing size, so
        // the unsigned size - pos stays valid.
        if (whole < static_cast<int32_t>(run::kSubChunkHeader) || static_cast<size_t>(whole) > size - pos)
            run::ChunkReader::Damaged();
        const uint8_t* data = sub + run::kSubChunkHeader;
        // A sub-chunk of header plus 20 bytes gives its reader 20 bytes, while pos moves on by the
        // whole size.
        const size_t n = static_cast<size_t>(whole) - run::kSubChunkHeader;
        switch (id) {
        case run::kChunkNodes: model->ReadNode(version, data, n); break;
        case run::kChunkElements: model->ReadElement(version, data, n); break;
        case run::kChunkTrackers: model->ReadTracker(version, data, n); break;
        case run::kChunkMaterials: model->ReadMaterial(version, data, n); break;
        case run::kChunkConstraints: model->ReadConstraint(version, data, n); break;
        case run::kChunkLoads: model->ReadLoad(version, data, n); break;
        case run::kChunkControlset: model->ReadControlset(version, data, n); break;
        case run::kChunkParts: model->ReadParts(version, data, n); break;
        case run::kChunkResults:
            results = std::make_unique<run::CResultsData>();
            results->ReadData(version, data, n);
            break;
        // An id within the known range that has no reader is stepped over by its size.
        default: break;
        }
        pos += static_cast<size_t>(whole);
    }
    // What remains is nothing, or starts with an unknown id and is at least a header long. One
    // byte up to a header less one can be neither and means a cut-off body.
    if (size - pos > 0 && size - pos < run::kSubChunkHeader) run::ChunkReader::Damaged();
    PrepareModel(*model);
    m_pModel = std::move(model);
    if (results) m_pResults = std::move(results);
    AttachRefresh();
    // A model file left behind on another machine costs the run its files,
    // not the project its model: the name is kept for the next save.
    if (!RunFilesHaveAPlace(name)) {
        // A model without a name was never tied to a file, so there is nothing to report.
        if (!name.empty()) TellModelFileMissing(name);
        return 1;
    }
    try {
        m_pModel->InitFileWriters();
    } catch (const std::exception& e) {
        // Writers that cannot be opened do not undo the load: the model stays and the project goes
        // on opening.
        ShowFailure(e);
    }
    return 1;
}

void CFEData::SimulateTo(double dtSeconds)
{
    // Seconds to the model's milliseconds: 0.005 s is passed as 5.0.
    if (m_pModel) m_pModel->Simulate(dtSeconds * 1000.0);
}

void CFEData::RunToEnd()
{
    // Already in milliseconds, so not converted: 1000000.0 is 1000 s.
    if (m_pModel) m_pModel->Simulate(1000000.0);
}

void CFEData::ResetSimulation()
{
    if (!m_pModel) return;
    try {
        m_pModel->ResetModel(0);
        PrepareModel(*m_pModel);
        PrepareModel(*m_pModel);
        // Without a place for its files the run writes none; the user heard so when the project opened.
        if (RunFilesHaveAPlace(m_pModel->getFilename())) m_pModel->InitFileWriters();
    } catch (const std::exception& e) {
        ShowFailure(e);
        return;
    }
    // Reached only when the reset worked; after a failure the earlier results are kept.
    m_pResults.reset();
}

// Adds the model's current state to the results under its current time in milliseconds. The
// results object is made with the first step, and nothing is kept while the control set's switch
// is off.
void CFEData::StoreStep()
{
    if (!m_pModel || !m_pModel->GetControlset().m_bStoreResults) return;
    if (!m_pResults) m_pResults = std::make_unique<run::CResultsData>();
    m_pResults->SaveCurSimData(m_pModel->getCurSimTime(), *m_pModel);
}

void CFEData::ReadResultsFile(const std::wstring& path)
{
    if (!m_pModel) return;
    const fw::ScopedWaitCursor wait;
    // The old results go first and the new ones are read into a local object, so a file that fails
    // leaves no results rather than half-read ones.
    m_pResults.reset();
    auto results = std::make_unique<run::CResultsData>();
    try {
        results->ReadFile(Narrow(path), *m_pModel);
    } catch (const std::exception& e) {
        ShowFailure(e);
        return;
    }
    m_pResults = std::move(results);
}

void CFEData::GetMinMaxTime(double& minMs, double& maxMs) const
{
    if (m_pModel && m_pResults) m_pResults->GetMinMaxTime(minMs, maxMs);
}

void CFEData::Clear()
{
    m_pModel.reset();
    m_pResults.reset();
    // Told last, so that listeners find the model and results already gone; OnModelChanged must
    // therefore cope with a null Model().
    NotifyListeners();
}

void CFEData::NotifyListeners()
{
    // A listener may unregister while told; walk a copy.
    const std::vector<CFEDataListener*> listeners = m_Listeners;
    for (CFEDataListener* l : listeners) l->OnModelChanged();
}

// The step is stored before the views are redrawn, so that they can already show it. The time goes
// to the frame in seconds: 250 ms appears as 0.25.
bool CFEData::FERefreshCallback()
{
    StoreStep();
    if (m_pModel) FrameLink().SetTimeEdit(m_pModel->getCurSimTime() / 1000.0, true);
    FrameLink().InvalidateActiveView(false);
    if (g_pRefreshParams && (g_pRefreshParams->m_nWhen2Save & 8)) GetRunCouplings().Redraw3DWindow();
    return !EscapePending();
}

void CFEData::Draw(Zeichna::DrawContext& dc, const double* tSeconds)
{
    if (!m_pModel) return;
    // The matrix is pushed here and popped at the end, so the scaling does not reach what the view
    // draws afterwards. No path between the two returns early, which also keeps the line batch
    // closed.
    dc.PushMatrix();
    // Model millimetres to metres.
    D3DXMATRIX scale;
    // A node at 1500 mm is drawn at 1.5 m.
    D3DXMatrixScaling(&scale, 0.001f, 0.001f, 0.001f);
    dc.SetWorldMatrix(scale);
    dc.SetPen(Zeichna::PenStyle{0, 0, 0});
    dc.SetBrush(Zeichna::BrushStyle{0, 0, 0xFFFFFF});
    run::ElDisplayMode mode;
    mode.m_nMode = m_nDisplayMode;
    // The range 0 to 1 stands when there are no results to take one from.
    mode.m_dMin = 0.0;
    mode.m_dMax = 1.0;
    const bool results = m_pResults && m_pResults->StepCount() > 0;
    if (results) m_pResults->UpdateMinMax(mode);
    dc.BeginBatchLines();
    ContextDrawTarget target(dc);
    // Both are needed: without a stored step or without a time the elements are drawn from the
    // model itself.
    if (results && tSeconds) {
        m_pResults->DrawAtTime(target, *tSeconds * 1000.0, m_pTexture, mode, *m_pModel);
    } else {
        // Built once before the loop and handed to each ElementPoints call, so the nodes are not
        // indexed again for every element.
        const auto index = m_pModel->NodeIndexMap();
        const auto& elements = m_pModel->GetElementList();
        for (size_t i = 0; i < elements.size(); ++i) {
            const run::Element& e = elements[i];
            if (e.m_bHidden) continue;
            run::Vec3 p[4];
            // An element that yields no points is left out; the array takes up to four.
            if (m_pModel->ElementPoints(i, p, false, index) == 0) continue;
            // The part's colour is used in the parts display only; in the other modes elements are
            // white.
            const uint32_t rgb = m_nDisplayMode == run::kDisplayParts ? m_pModel->GetPartColor(e.m_nPart) : 0xFFFFFFu;
            e.Draw(target, p, rgb);
        }
    }
    dc.EndBatchLines();
    dc.PopMatrix();
}

void CFEData::FillTree(std::vector<FETreeItem>& roots) const
{
    if (!m_pModel) return;
    const run::ModelSmp& m = *m_pModel;
    // The returned reference points into the last entry of roots and is invalid after the next
    // push_back. Each block below therefore fills its branch before the next root is made. Roots
    // carry tag 0, so they name no object.
    auto root = [&](const wchar_t* text) -> std::vector<FETreeItem>& {
        roots.push_back(FETreeItem{text, 0, {}});
        return roots.back().children;
    };
    auto item = [](std::vector<FETreeItem>& into, const std::string& text, uint32_t kind, size_t i) {
        // The tag holds the list index, not the id in the text: the element at index 5 gets 2 <<
        // 28 | 5, that is 0x20000005, whatever its ID. Tags are stale once entries are deleted or
        // moved in the list.
        into.push_back(FETreeItem{fw::FromUtf8(text), FETag(kind, static_cast<uint32_t>(i)), {}});
    };
    {
        auto& c = root(L"Nodes");
        for (size_t i = 0; i < m.GetNodeList().size(); ++i)
            item(c, "Node ID=" + std::to_string(m.GetNodeList()[i].m_nId), kFENode, i);
    }
    {
        auto& c = root(L"Elements");
        for (size_t i = 0; i < m.GetElementList().size(); ++i) {
            const run::Element& e = m.GetElementList()[i];
            item(c, std::string(e.TypeName()) + " ID=" + std::to_string(e.m_nId), kFEElement, i);
        }
    }
    {
        auto& c = root(L"Trackers");
        for (size_t i = 0; i < m.GetTrackerList().size(); ++i)
            item(c, m.GetTrackerList()[i].m_strName + " ID=" + std::to_string(i), kFETracker, i);
    }
    {
        auto& c = root(L"Materials");
        for (size_t i = 0; i < m.GetMaterialList().size(); ++i)
            item(c, m.GetMaterialList()[i]->m_strName, kFEMaterial, i);
    }
    {
        auto& c = root(L"Constraints");
        for (size_t i = 0; i < m.GetConstraintList().size(); ++i)
            item(c, m.GetConstraintList()[i]->m_strName, kFEConstraint, i);
    }
    {
        auto& c = root(L"Loads");
        for (size_t i = 0; i < m.GetLoadList().size(); ++i) item(c, m.GetLoadList()[i]->m_strName, kFELoad, i);
    }
    {
        auto& c = root(L"Parts");
        for (size_t i = 0; i < m.GetPartList().size(); ++i) item(c, m.GetPartList()[i].m_strName, kFEPart, i);
    }
    // There is one control set, so its index is fixed at 0.
    item(root(L"Control"), "Controlset", kFEControlset, 0);
}

FEBounds CFEData::GetBounds(const FERotation& r) const
{
    FEBounds b;
    if (!m_pModel) return b;
    for (const run::Node& n : m_pModel->GetNodeList()) {
        // Depth is dropped after the rotation. Unrotated nodes at (0, 0, 5) and (10, -2, 7) give
        // left 0, right 10, bottom -2 and top 0.
        const run::Vec3 q = FERotate(r, n.m_Pos);
        const float x = static_cast<float>(q.x);
        const float y = static_cast<float>(q.y);
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.bottom = std::min(b.bottom, y);
        b.top = std::max(b.top, y);
    }
    return b;
}

void CFEData::SelectAll(bool select)
{
    if (!m_pModel) return;
    for (run::Node& n : m_pModel->GetNodeList()) n.m_bSelected = select;
    for (run::Element& e : m_pModel->GetElementList()) e.m_bSelected = select;
}

// Adds to the selection without clearing it; an index outside the list is ignored. The other
// Select functions that take an index do the same.
void CFEData::SelectNode(int i)
{
    if (m_pModel && i >= 0 && static_cast<size_t>(i) < m_pModel->GetNodeList().size())
        m_pModel->GetNodeList()[static_cast<size_t>(i)].m_bSelected = true;
}

void CFEData::SelectElement(int i)
{
    if (m_pModel && i >= 0 && static_cast<size_t>(i) < m_pModel->GetElementList().size())
        m_pModel->GetElementList()[static_cast<size_t>(i)].m_bSelected = true;
}

void CFEData::SelectConstraint(int i)
{
    if (!m_pModel || i < 0 || static_cast<size_t>(i) >= m_pModel->GetConstraintList().size()) return;
    // Nodes carry the list index of their constraint, so the selection is found by comparing that
    // and not by name.
    for (run::Node& n : m_pModel->GetNodeList())
        if (n.m_nConstraint == i) n.m_bSelected = true;
}

void CFEData::SelectPart(int i)
{
    if (!m_pModel || i < 0 || static_cast<size_t>(i) >= m_pModel->GetPartList().size()) return;
    // A part's id is its index in the part list.
    for (run::Element& e : m_pModel->GetElementList())
        if (e.m_nPart == i) e.m_bSelected = true;
}

void CFEData::DeleteSelectedNodes()
{
    if (!m_pModel) return;
    m_pModel->DeleteSelectedNodes();
    NotifyListeners();
}

void CFEData::DeleteSelectedElements()
{
    if (!m_pModel) return;
    m_pModel->DeleteSelectedElements();
    NotifyListeners();
}

void CFEData::DeleteElement(int i)
{
    if (m_pModel && i >= 0 && static_cast<size_t>(i) < m_pModel->GetElementList().size()) m_pModel->DeleteElement(i);
}

void CFEData::AddMaterial(std::unique_ptr<run::Material> material)
{
    if (!m_pModel || !material) return;
    // The name is settled before the material joins the list; afterwards it would find itself
    // there and always get a number.
    material->m_strName = UniqueName(m_pModel->GetMaterialList(), material->m_strName);
    m_pModel->AddMaterial(std::move(material));
    NotifyListeners();
}

void CFEData::AddConstraint(std::unique_ptr<run::Constraint> constraint)
{
    if (!m_pModel || !constraint) return;
    // Names are unique within one list only: a constraint and a load may share one.
    constraint->m_strName = UniqueName(m_pModel->GetConstraintList(), constraint->m_strName);
    m_pModel->AddConstraint(std::move(constraint));
    NotifyListeners();
}

void CFEData::AddLoad(std::unique_ptr<run::Load> load)
{
    if (!m_pModel || !load) return;
    load->m_strName = UniqueName(m_pModel->GetLoadList(), load->m_strName);
    m_pModel->AddLoad(std::move(load));
    NotifyListeners();
}

// Sends the program's links to this document; a later call with another document takes over. The
// link objects live as long as the program, so the registered pointers stay valid, and
// RemoveFEDataLinks must be called before the document goes, since g_linkedDoc would otherwise
// dangle.
void InstallFEDataLinks(CFEData& doc)
{
    g_linkedDoc = &doc;
    SetFEDataLink(&g_documentLink);
    SetFEModelChunkLink(&g_chunkLink);
    // A link a test put in place stays.
    if (!FiniteElementLink3D::Installed()) FiniteElementLink3D::Set(&g_drawLink3D);
}

void RemoveFEDataLinks(CFEData& doc)
{
    // A document that has been replaced must not take down the links of its successor.
    if (g_linkedDoc != &doc) return;
    if (&TheFEDataLink() == &g_documentLink) SetFEDataLink(nullptr);
    SetFEModelChunkLink(nullptr);
    // The drawing link is taken out only if it is the one installed here, so one set by other code
    // stays.
    if (FiniteElementLink3D::Installed() == &g_drawLink3D) FiniteElementLink3D::Set(nullptr);
    g_linkedDoc = nullptr;
}
