#pragma once
// The pixel work of the colour adjustment dialog: contrast, brightness and
// an adaptive brightness applied to a texture entry's picture in place, the
// untouched picture kept from the first application on, so that Cancel can
// put it back. The picture file is never written.
#include "platform/util/RefBase.h"
#include "rastex/Dib.h"
#include "zeichna/document/TextureEntry.h"

#include <cstdint>

class PictureAdjustment {
public:
    explicit PictureAdjustment(Zeichna::CTextureEntry* entry) : m_pEntry(entry) {}
    ~PictureAdjustment();
    PictureAdjustment(const PictureAdjustment&) = delete;
    PictureAdjustment& operator=(const PictureAdjustment&) = delete;

    // Works on the pixels as the previous application left them.
    void Apply(int contrast, int brightness, int adaptive, uint8_t red, uint8_t green, uint8_t blue);
    // OK: the adjusted pixels stay, the backup goes.
    void Keep();
    // Cancel: the picture as it was before the first application.
    void Restore();
    HDIB GetBackup() const { return m_hBackup; }
    Zeichna::CTextureEntry* GetEntry() const { return m_pEntry.get(); }

private:
    util::ref_ptr<Zeichna::CTextureEntry> m_pEntry;
    HDIB m_hBackup = nullptr;
};

// The step a scroll bar request makes from the current position: line -1 or
// +1, page -10 or +10, thumb position and track the reported position less
// the current one; anything else 0.
int ColorScrollStep(uint32_t code, int current, int thumb);
