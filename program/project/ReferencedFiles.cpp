/*
 * Gathers the files a project refers to in a folder beside the project file. CopyReferencedFiles
 * collects vehicle models, mesh objects and raster pictures; models go through CopyModelFolder,
 * which copies the whole folder around the file, and pictures are copied singly. Both end in
 * ShellCopy, which returns 0 for success and a positive number for failure.
 */
#include "program/project/ProjectSupport.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"
#include "program/core/SceneDrawing.h"
#include "program/project/ProjectLinks.h"
#include "program/core/RasterImages.h"
#include "zeichna/entities/DXMeshObject.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The message length serves as the failure code. An empty message gives 1, because 0 would read as
// success.
int ErrorTextLength(const std::error_code& ec)
{
    const std::string text = ec.message();
    return text.empty() ? 1 : static_cast<int>(text.size());
}

// Whether inner is folder or lies below it, both made absolute and normal.
bool IsInside(const fs::path& inner, const fs::path& folder)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(fs::absolute(inner), ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(fs::absolute(folder), ec);
    if (ec) return false;
    // Comparing whole components keeps "/a/bc" from counting as inside "/a/b", which a plain text
    // prefix test would accept.
    auto i = a.begin();
    for (auto j = b.begin(); j != b.end(); ++j, ++i) {
        if (j->empty()) continue; // the trailing separator of "dir/"
        if (i == a.end() || *i != *j) return false;
    }
    return true;
}

// The model folder's place below the target: its part from "3DDxf" on, or
// the whole folder without its root. Empty when a part would climb out.
fs::path DestinationBelowTarget(const std::wstring& folder)
{
    const fw::StoredPathParts parts = fw::SplitStoredPath(folder);
    // The match is exact, case included: the components Data, 3DDxf, Cars give 3DDxf/Cars, while
    // Data, Cars is kept whole.
    const auto from = std::find(parts.components.begin(), parts.components.end(), L"3DDxf");
    fs::path below;
    for (auto c = from != parts.components.end() ? from : parts.components.begin(); c != parts.components.end(); ++c) {
        if (*c == L"..") return {};
        below /= fw::ToUtf8(*c);
    }
    return below;
}

void CopyModelFolder(const fs::path& target, const std::wstring& modelFile)
{
    const fs::path file = fw::ToLocalPath(modelFile);
    const fs::path folder = file.parent_path();
    const fs::path below = DestinationBelowTarget(fw::FromUtf8(folder.string()));
    // With an empty folder the source would be "*.*" alone, which ShellCopy takes as the current
    // folder.
    if (folder.empty() || below.empty()) return;
    ShellCopy(fw::FromUtf8((target / below).string()), fw::FromUtf8((folder / "*.*").string()));
}

} // namespace

int ShellCopy(const std::wstring& destination, const std::wstring& source)
{
    const fs::path src = fw::ToLocalPath(source);
    const fs::path dst = fw::ToLocalPath(destination);
    std::error_code ec;
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    // Only a last component of exactly "*.*" means the folder's contents, and that includes names
    // without a dot. Other wildcards are taken as literal names.
    if (src.filename() == "*.*") {
        const fs::path folder = src.parent_path().empty() ? fs::path(".") : src.parent_path();
        if (!fs::is_directory(folder, ec))
            return ErrorTextLength(std::make_error_code(std::errc::no_such_file_or_directory));
        // A copy into its own source would never end.
        if (IsInside(dst, folder)) return ErrorTextLength(std::make_error_code(std::errc::invalid_argument));
        fs::create_directories(dst, ec);
        if (ec) return ErrorTextLength(ec);
        fs::copy(folder, dst, options, ec);
        return ec ? ErrorTextLength(ec) : 0;
    }
    const fs::file_status status = fs::status(src, ec);
    if (ec) return ErrorTextLength(ec);
    fs::path to = dst;
    // An existing destination folder receives the source under its own name: b.bmp copied to
    // folder t becomes t/b.bmp. Otherwise the destination is itself the new name.
    if (fs::is_directory(dst, ec)) to /= src.filename();
    if (fs::is_directory(status)) {
        if (IsInside(to, src)) return ErrorTextLength(std::make_error_code(std::errc::invalid_argument));
        fs::create_directories(to, ec);
        if (ec) return ErrorTextLength(ec);
    }
    fs::copy(src, to, options, ec);
    return ec ? ErrorTextLength(ec) : 0;
}

void CopyReferencedFiles(const std::wstring& projectPath)
{
    const fs::path project = fw::ToLocalPath(projectPath);
    // For /jobs/crash.pro the target is /jobs/crash.
    const fs::path target = project.parent_path() / project.stem();
    std::error_code ec;
    // The folder must exist before the pictures are copied: ShellCopy would otherwise write each
    // picture to a file with the folder's name.
    fs::create_directories(target, ec);

    for (const std::wstring& model : ProjectLink().LoadedVehicleModels()) CopyModelFolder(target, model);
    const auto& entities = g_DxfDraw.GetEntities();
    for (size_t i = 0; i < entities.Size(); ++i) {
        const auto* entity = entities[i].get();
        // The class must match exactly, which makes the static_cast valid; objects of a derived
        // class are passed over.
        if (entity && entity->GetRuntimeClass() == &Zeichna::CDXMeshObject::classCDXMeshObject)
            CopyModelFolder(target, static_cast<const Zeichna::CDXMeshObject*>(entity)->GetPath());
    }
    const std::wstring targetText = fw::FromUtf8(target.string());
    if (g_pRasterImages)
        for (const RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext)
            ShellCopy(targetText, p->m_strFileName);
}
