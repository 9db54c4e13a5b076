#pragma once
// The library's about box: its texts here, its window in rastex/ui. Without
// a window form (headless, tests) the box is recorded and answers OK.
#include <string>
#include <vector>

namespace rastex {

struct AboutTexts {
    std::wstring caption = L"About rastex64";
    std::wstring name = L"rastex64";
    std::wstring purpose = L"Bitmap Konvertierungsprogramm";
    std::wstring credits = L"Colvex image conversion library";
    std::wstring version = L"Version 1.02 - 10.11.1995 - 32 Bit - Linux";
};

class AboutBoxService {
public:
    virtual ~AboutBoxService() = default;
    // Shows the box modally; the dialog's result, 0 after OK.
    virtual int Show(const AboutTexts& texts) = 0;
};

class RecordingAboutBox : public AboutBoxService {
public:
    int Show(const AboutTexts& texts) override
    {
        shown.push_back(texts);
        return 0;
    }
    std::vector<AboutTexts> shown;
};

AboutBoxService& AboutBox();
// Installs a form (not owned); null restores the recording one.
void SetAboutBoxService(AboutBoxService* service);

} // namespace rastex
