/*
 * Moves whole files and C streams to and from byte strings, in binary mode for named files so that
 * no byte is translated.
 */
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace test_support {

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error that shows up only then is still seen by the
    // check below.
    out.close();
    EXPECT_TRUE(out) << "cannot write " << file;
}

CFile StreamOf(std::string_view text)
{
    CFile f(std::tmpfile());
    EXPECT_TRUE(f) << "no temporary stream";
    if (!f) return f;
    std::fwrite(text.data(), 1, text.size(), f.get());
    std::rewind(f.get());
    return f;
}

std::string StreamContents(std::FILE* f)
{
    std::rewind(f);
    std::string s;
    // c is an int so that a byte 0xFF stays distinct from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}

} // namespace test_support
