// libFuzzer entry for the DXF reader: each input is written to a file and
// read twice, once plainly and once with every import flag that changes what
// is built (exploded references, meshes as faces, special groups, the file as
// a referenced block, unused blocks kept). The format exception is the
// reader's answer to a bad file; anything else that escapes, and every
// sanitizer report, is a finding.
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/interchange/DxfReader.h"
// Texts are measured through the font libraries, whose caches live as long
// as the process.
#include "platform/gdi/TextTestSupport.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path g_input;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string folder = (std::filesystem::temp_directory_path() / "colvex-dxf-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    // The reader keeps an import setting in the profile: not the user's.
    setenv("COLVEX_CONFIG_DIR", (std::filesystem::path(folder) / "config").c_str(), 1);
    g_input = std::filesystem::path(folder) / "input.dxf";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_input.parent_path(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_input.c_str(), "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    using R = Zeichna::DxfReader;
    const uint32_t flagSets[] = {0, R::ExplodeInserts | R::MeshesAsFaces | R::SpecialGroups | R::AsBlockRef |
                                        R::KeepUnusedBlocks};
    for (const uint32_t flags : flagSets) {
        Zeichna::CDxfDraw drawing;
        try {
            ReadDXF(g_input.wstring(), &drawing, flags);
        } catch (const Zeichna::DxfFormatException&) {}
    }
    return 0;
}
