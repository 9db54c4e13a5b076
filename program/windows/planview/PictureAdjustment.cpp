#include "program/windows/planview/PictureAdjustment.h"

#include "platform/fw/GlobalMemory.h"
#include "program/core/PictureFunctions.h"

PictureAdjustment::~PictureAdjustment()
{
    fw::GlobalFree(m_hBackup);
}

void PictureAdjustment::Apply(int contrast, int brightness, int adaptive, uint8_t red, uint8_t green, uint8_t blue)
{
    PictureFunctions* functions = GetPictureFunctions();
    if (!m_pEntry || !functions) return;
    if (!m_hBackup) {
        // A failed copy leaves the entry without pixels: it reads its file
        // again when next asked, and the backup still holds the original.
        HDIB original = m_pEntry->GetHDib();
        m_hBackup = m_pEntry->Detach(functions->CopyDIB(original));
    }
    HDIB picture = m_pEntry->GetHDib();
    functions->SetContrastAndBrithness(picture, contrast, brightness);
    functions->SetAdaptivBrithness(picture, adaptive, red, green, blue);
    m_pEntry->FreeBitmap();
    m_pEntry->FreeDXTexture();
}

void PictureAdjustment::Keep()
{
    m_hBackup = fw::GlobalFree(m_hBackup);
}

void PictureAdjustment::Restore()
{
    if (!m_hBackup || !m_pEntry) return;
    fw::GlobalFree(m_pEntry->Detach(m_hBackup));
    m_hBackup = nullptr;
}

int ColorScrollStep(uint32_t code, int current, int thumb)
{
    switch (code) {
    case 0: return -1;              // line left
    case 1: return 1;               // line right
    case 2: return -10;             // page left
    case 3: return 10;              // page right
    case 4:                         // thumb position
    case 5: return thumb - current; // thumb track
    default: return 0;
    }
}
