#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The error output of the whole process (the toolkit's warnings and those of
// the libraries under it are written there directly) goes into a file.
class ErrorOutputCapture {
public:
    explicit ErrorOutputCapture(std::filesystem::path file) : m_file(std::move(file))
    {
        std::fflush(stderr);
        m_saved = dup(2);
        const int fd = open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~ErrorOutputCapture() { Restore(); }
    std::string Restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
        std::ifstream in(m_file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_file;
    int m_saved = -1;
};

// What the toolkit and the drawing libraries under it report on the error output.
inline const std::vector<const char*>& ToolkitWarningMarks()
{
    static const std::vector<const char*> marks = {"Gtk-WARNING", "Gtk-CRITICAL", "GLib-GObject", "Negative content",
                                                   "pixman"};
    return marks;
}
