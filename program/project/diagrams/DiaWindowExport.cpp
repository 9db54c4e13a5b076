/*
 * Brings a diagram out of the program, as a file picked in a dialog or through the clipboard.
 * OnExport stores the chosen step and folder in the profile and then calls the writer that fits
 * the file extension. The text table of FormatDiaTable serves both the .dia file and the clipboard
 * and reads its step from the profile, so the step must be stored before the table is built. The
 * .ced writer leaves the curves aside and samples the cars at its own fixed step. Table and car
 * data are built completely in memory before a file is touched.
 */
#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelpers.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Archive.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/File.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/VectorDevice.h"
#include "platform/tensa/Units.h"
#include "program/core/AppHelpers.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/FileDialog.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowTexts.h"
#include "program/project/ProjectSupport.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/FileHelpers.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Tensa::kRadToDeg;
constexpr double kCedStep = 0.05; // [s]
constexpr uint32_t kStrExportFilter = 1199;

// Empty until SetDiaExportDialog supplies a dialog; OnExport does nothing as long as it is.
DiaExportDialog g_DiaExportDialog;

void Append(std::string& out, const char* format, double value)
{
    char buffer[64];
    // snprintf returns the length the full text would have, which can exceed the buffer. Printing
    // 1e100 with "%lf" needs 108 characters, of which 63 are kept.
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n > 0) out.append(buffer, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buffer) - 1)));
}

void AppendText(std::string& out, const std::wstring& text)
{
    out += fw::EncodeCodePage(text);
}

// Commit is reached after a complete write, so a failed open or write returns false without it.
bool WriteReplacing(const std::wstring& path, const std::string& bytes)
{
    fw::FileReplacer file{std::filesystem::path(path)};
    return file.IsOpen() && file.Write(bytes) && file.Commit();
}

// The table's step as stored: seconds, or the user's length unit on a distance axis.
double DiaExportStep()
{
    return KZVLib::CKZVWinApp::GetProfileDouble(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH", 0.5);
}

// Widens byte by byte, which is right for ASCII such as the formatted number it is used for.
std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

} // namespace

void SetDiaExportDialog(DiaExportDialog dialog)
{
    g_DiaExportDialog = std::move(dialog);
}

void CDiaWindow::OnExport()
{
    if (!g_DiaExportDialog) return;
    const bool distance = OnDistanceAxis();
    DiaExportRequest r;
    r.fileName = fw::AppProfile().GetString(L"DIRECTORIES", L"DIASAVEPATH", L"") + L"*.dia";
    r.filter = LoadAppString(kStrExportFilter);
    r.timeStep = distance ? 0 : 1;
    r.unit = !distance ? L"s" : g_m2Ft != 1.0 ? L"ft" : L"m";
    // The profile holds the step in the user's unit, while the request and the writers use metres.
    // With 3.28 ft per metre, a stored 0.5 becomes about 0.152; storing it again below multiplies
    // by the same factor.
    r.step = distance ? DiaExportStep() / g_m2Ft : DiaExportStep();
    // Leaving here on cancel or an empty path keeps the stored step and folder as they were.
    if (!g_DiaExportDialog(r) || r.path.empty()) return;

    fw::Profile& profile = fw::AppProfile();
    profile.WriteString(L"DIAGRAMS", L"DIAEXPORTSTEPWIDTH",
                        Wide(KZVLib::FormatC("%lf", distance ? r.step * g_m2Ft : r.step)));
    const std::wstring folder = DxfGetDrivePath(r.path);
    profile.WriteString(L"DIRECTORIES", L"DIASAVEPATH", folder);
    static const wchar_t* const kExtensions[] = {L".dia", L".dxf", L".ced"};
    std::wstring name;
    // The filter index counts from 1, so 2 selects L".dxf". Outside 1 to 3 no default extension is
    // passed on.
    const bool known = r.filterIndex >= 1 && r.filterIndex <= 3;
    GetFNameExt(r.path, name, known ? kExtensions[r.filterIndex - 1] : nullptr);
    const std::wstring path = folder + name;
    // The extension of the finished name decides the format, in either case of letters, and not
    // the filter. With another extension no file is written.
    std::wstring ext = DxfGetExt(path);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towupper(c));
    if (ext == L".DXF")
        ExportDxf(path, static_cast<float>(r.step));
    else if (ext == L".DIA")
        WriteDiaFile(path, r.step);
    else if (ext == L".CED")
        WriteCedFile(path);
}

// Paints the diagram into a vector device backed by a temporary file and reads that file back. An
// empty string stands for failure or a window without area.
std::string CDiaWindow::RecordSvgPicture()
{
    const fw::DeviceCaps screen = fw::DeviceMetrics().Screen();
    const int64_t w = m_ClientRect.right - m_ClientRect.left, h = m_ClientRect.bottom - m_ClientRect.top;
    if (w <= 0 || h <= 0 || screen.horzRes <= 0 || screen.vertRes <= 0) return {};
    // The frame in 0.01 mm by the screen's size and resolution.
    const int64_t frameW = w * screen.horzSize * 100 / screen.horzRes;
    const int64_t frameH = h * screen.vertSize * 100 / screen.vertRes;
    const std::optional<std::filesystem::path> temp = fw::PrivateTempDir();
    if (!temp || frameW <= 0 || frameH <= 0) return {};
    static std::atomic<int> counter{0};
    // The process id keeps names of parallel program instances apart, the counter those of
    // repeated calls.
    const std::filesystem::path file =
        *temp / ("diagram-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".svg");
    std::string svg;
    {
        auto device = gdi::VectorDevice::Create(gdi::VectorDevice::Format::Svg, file, frameW / 100.0, frameH / 100.0,
                                                screen.logPixelsX);
        if (!device) return {};
        {
            CDC dc;
            dc.Attach(device.get());
            PaintTo(&dc, nullptr);
            dc.Detach();
        }
        // The file is read after painting has ended and Finish has succeeded. Otherwise svg stays
        // empty, which CopyToClipboard takes as having no picture.
        if (device->Finish()) {
            std::ifstream in(file, std::ios::binary);
            svg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    std::error_code ignored;
    // Done after the inner block, when the stream and the device are closed. A failure does not
    // matter to the result, as the picture is already in memory.
    std::filesystem::remove(file, ignored);
    return svg;
}

void CDiaWindow::CopyToClipboard()
{
    void* owner = m_pView;
    const std::string svg = RecordSvgPicture();
    ClipboardPictureService* pictures = GetClipboardPictureService();
    // The picture goes first, because its success decides whether the table is added to it or
    // replaces the clipboard content.
    const bool pictureSet = !svg.empty() && pictures && pictures->SetSvg(owner, svg) == ClipboardResult::Done;

    std::string table;
    FormatDiaTable(table);
    // The table comes with a decimal point, so where the user's separator is a comma, 1.5000 is
    // copied as 1,5000. The .dia file keeps the point.
    const std::string delim = fw::EncodeCodePage(KZVGetDecimalDelim());
    std::string text;
    text.reserve(table.size());
    for (const char c : table) {
        if (c == '.')
            text += delim;
        else
            text += c;
    }
    // Without the picture, adding would keep an older one beside the new table.
    if (pictureSet)
        AddTextToClipboard(owner, text.c_str());
    else
        CopyTextToClipboard(owner, text.c_str());
}

// Builds one of two layouts. With a parameter axis each curve brings its own x column and the
// stored values are listed as they are. Otherwise the curves share one x column and are sampled at
// the export step. Without curves the result is empty.
void CDiaWindow::FormatDiaTable(std::string& out) const
{
    out.clear();
    if (m_XCurves.empty() || m_YCurves.empty()) return;
    const int count =
        static_cast<int>(std::min({m_XCurves.size(), m_YCurves.size(), static_cast<size_t>(std::max(m_nCurves, 0))}));
    auto usable = [&](int j) { return m_YCurves[j].m_bVisible && !m_YCurves[j].m_Values.empty(); };

    if (m_bParamAxis) {
        std::string header;
        for (int k = 0; k < count; ++k) {
            if (!usable(k)) continue;
            if (k > 0) header += '\t';
            AppendText(header, m_XCurves[k].m_strUnit + L"\t" + m_YCurves[k].m_strName + L" " + m_YCurves[k].m_strUnit);
        }
        out += header + "\r\n";
        const size_t lines = m_XCurves[0].m_Values.size();
        for (size_t i = 0; i < lines; ++i) {
            for (int k = 0; k < count; ++k) {
                if (!usable(k)) continue;
                const std::vector<double>& xv = m_XCurves[k].m_Values;
                const std::vector<double>& yv = m_YCurves[k].m_Values;
                if (i >= xv.size() || i >= yv.size()) continue;
                if (k > 0) out += '\t';
                Append(out, "%.4lf", static_cast<float>(xv[i]));
                out += '\t';
                Append(out, "%.4lf", yv[i]);
            }
            out += "\r\n";
        }
        return;
    }

    const bool distance = OnDistanceAxis();
    const double u = distance ? g_m2Ft : 1.0;
    float xMin, xMax, yMin = 0, yMax = 0;
    CalcDataRange(xMin, xMax, yMin, yMax);
    double step = DiaExportStep() / u;
    // Catches zero, negative and NaN steps, since the next line divides by the step and the loop
    // below needs it to advance.
    if (!(step >= 0.0001)) step = 0.0001;
    // Rows lie on multiples of the step: an xMin of 0.73 with step 0.5 starts the table at 0.5.
    const float x0 = static_cast<float>(std::trunc(xMin / step) * step);
    // An empty or undefined range leaves the table without even a header.
    if (!(xMax > x0)) return;

    std::wstring header = LoadAppString(distance ? 401 : 402) + L" " + m_XCurves[0].m_strUnit;
    // The number is the position among all curves, so it stays the same when others are hidden:
    // with the second hidden, the columns are numbered 1 and 3.
    for (int j = 0; j < count; ++j)
        if (usable(j))
            header += Format(L"\t%d %ls %ls", j + 1, m_YCurves[j].m_strName.c_str(), m_YCurves[j].m_strUnit.c_str());
    AppendText(out, header);
    out += "\r\n";

    // One cursor per curve, because the rows switch between curves while each cursor has to follow
    // its own values as x rises.
    std::vector<DiaSampleCursor> cursors(static_cast<size_t>(count));
    std::vector<DiaTransform> transforms(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) transforms[j] = GetCurveTransform(j);
    // Each x from its index, so a step below the float spacing cannot stall the walk.
    for (uint64_t i = 0;; ++i) {
        const float x = static_cast<float>(static_cast<double>(x0) + static_cast<double>(i) * step);
        // The end is excluded: from 0 to 1 with step 0.5 there are rows for 0 and 0.5.
        if (!(x < xMax)) break;
        Append(out, "%.4lf", x * u);
        for (int j = 0; j < count; ++j) {
            if (!usable(j)) continue;
            const std::vector<double>& xv = m_XCurves[j].m_Values;
            const std::vector<double>& yv = m_YCurves[j].m_Values;
            double value = 0;
            // The result is not tested, unlike in the DXF export: each usable curve needs a cell
            // in each row to stay below its heading. The value is preset to 0 for that reason.
            SampleCurve(xv, yv, std::min(xv.size(), yv.size()), transforms[j], x, 1, cursors[j], value);
            out += '\t';
            Append(out, "%lf", value);
        }
        out += "\r\n";
    }
}

// The step argument is unnamed because the table takes its step from the profile.
bool CDiaWindow::WriteDiaFile(const std::wstring& path, double) const
{
    std::string table;
    FormatDiaTable(table);
    return WriteReplacing(path, table);
}

// After the mark and the car count, each car is stored as name, wheel count, five dimensions,
// wheel positions, record count and records. A record has ten doubles and two more per wheel, so
// four wheels make 18 doubles or 144 bytes.
bool CDiaWindow::WriteCedFile(const std::wstring& path) const
{
    double tStart = 0, tEnd = 0;
    GetResultTimeRange(tStart, tEnd);
    fw::CMemFile memory;
    {
        fw::CArchive ar(&memory, fw::CArchive::store, 512);
        ar.Write("VIC2", 4);
        // The count is stored in one byte; of 300 cars the first 255 are written.
        const int cars = std::min(ListedCarCount(), 255);
        ar << static_cast<uint8_t>(cars);
        std::vector<double> values;
        for (int v = 0; v < cars; ++v) {
            const CCar* car = ListedCar(v);
            if (!car) {
                // Keeps the vehicle count true: an unnamed vehicle without wheels or samples.
                ar << std::wstring() << static_cast<uint8_t>(0);
                for (int k = 0; k < 5; ++k) ar << 0.0;
                ar << static_cast<int32_t>(0);
                continue;
            }
            const int wheels = std::min<int>(car->m_nWheels, kMaxWheels);
            ar << car->m_strName << static_cast<uint8_t>(wheels);
            ar << car->m_dLength << car->m_dWidth << car->m_dHeight << car->m_dFrontOverhang << car->m_dCogHeight;
            for (int j = 0; j < wheels; ++j) ar << car->m_dWheelX[j] << car->m_dWheelY[j];

            // Gathered first so that the count is that of the records.
            values.clear();
            int32_t records = 0;
            // Passed by address and kept between calls, so the search for the next time can use
            // where the last one ended.
            const CDataSet* hint = car->GetFirstPos();
            CDataSet d;
            for (uint64_t i = 0;; ++i) {
                // Derived from the index to avoid summed rounding. From 0 to 0.15 s this gives
                // records at 0, 0.05 and 0.10; the first time without car data ends the list
                // early.
                const double t = tStart + static_cast<double>(i) * kCedStep;
                if (!(t < tEnd) || !car->GetCarDataForTime(t, &hint, d)) break;
                ++records;
                // Speeds are converted to km/h and angles to degrees; the order here is the order
                // in the file.
                for (const double x :
                     {t, d.pos.x, d.pos.y, d.pos.z, d.vel.x * Tensa::kMsToKmh, d.vel.y * Tensa::kMsToKmh,
                      d.vel.z * Tensa::kMsToKmh, d.phi.x * kRadToDeg, d.phi.y * kRadToDeg, d.phi.z * kRadToDeg})
                    values.push_back(x);
                // Keeps the index inside the wheel arrays of the data set, whatever count it
                // carries.
                const int n = std::clamp(d.wheels, 0, static_cast<int>(kDataSetWheels));
                for (int j = 0; j < n; ++j)
                    values.push_back(d.steer[j] * kRadToDeg), values.push_back(d.wheelState[j].travel);
            }
            ar << records;
            // The archive stores little-endian; on such a host the block is the same bytes.
            if constexpr (std::endian::native == std::endian::little)
                ar.Write(values.data(), static_cast<uint32_t>(values.size() * sizeof(double)));
            else
                for (const double x : values) ar << x;
        }
        // The archive buffers its output, so it is closed before the memory file is read below.
        ar.Close();
    }
    return WriteReplacing(path, memory.GetData());
}
