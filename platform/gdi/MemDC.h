#pragma once
// Double buffering for a painting routine: drawing goes to an off-screen
// bitmap in the target's logical coordinates and is copied to the target when
// the object goes out of scope. On a printer it draws straight through.
#include "platform/gdi/DC.h"

namespace Zeichna {

class CMemDC : public CDC {
public:
    // rect in the target's logical units; null takes the target's clip box.
    explicit CMemDC(CDC* target, const RECT* rect = nullptr);
    ~CMemDC() override;

    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }

private:
    gdi::HBITMAP m_bitmap = nullptr;
    gdi::HGDIOBJ m_oldBitmap = nullptr;
    CDC* m_pDC;
    RECT m_rect{};
    bool m_bMemDC;
};

} // namespace Zeichna
