#pragma once
// While one lives, a refused multibody definition file only makes
// ObjectFileIO answer 0, without a box: automation calls load that way.
class QuietObjectFiles {
public:
    QuietObjectFiles();
    ~QuietObjectFiles();
    QuietObjectFiles(const QuietObjectFiles&) = delete;
    QuietObjectFiles& operator=(const QuietObjectFiles&) = delete;

private:
    bool m_previous;
};
