#pragma once
// The readers a file dropped on the program or named on its command line goes
// to, picked by its extension. The application calls them through this one
// interface, so that tests see which reader got the file and with what.
#include <cstdint>
#include <functional>
#include <string>

class C2DBitmap;
class CCar;

namespace Zeichna {
class CDxfDraw;
}

class FileOpeners {
public:
    virtual ~FileOpeners() = default;
    // The project file dispatcher, the object and drawing readers (as in
    // program/project/ProjectFileOp.h and FileIO.h).
    virtual int ProjectFileOp(void* owner, int16_t op, const std::wstring& path, int32_t action, int32_t version);
    virtual int ObjectFileIO(void* owner, int op, const std::wstring& path, int vehicle, const float* start);
    virtual bool DxfFileIO(int mode, Zeichna::CDxfDraw* drawing, const std::wstring& path, int kind, int vehicle,
                           bool fit);
    // Plays a video file in the player the windows install (SetVideoPlayer).
    virtual void PlayVideoFile(const std::wstring& path);
    // A new background picture at the end of the list; null when the file
    // cannot be read (nothing is added then).
    virtual C2DBitmap* AddBackgroundPicture(const std::wstring& path);
    // The vehicle's contact ellipsoids from a multibody definition file; false
    // when the file was refused (the set stays, no longer marked loaded).
    virtual bool LoadRolloverDefinition(CCar& car, const std::wstring& path);
};

FileOpeners& TheFileOpeners();
// Installs openers (not owned); null restores the program's own.
void SetFileOpeners(FileOpeners* openers);

// The windows' video player behind FileOpeners::PlayVideoFile; null: none.
void SetVideoPlayer(std::function<void(const std::wstring& path)> player);
