#pragma once
// A drawing with a handler for the proxy tests, and typing into the grid as
// the dialog's grid does.
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/propui/PropertiesDlgModel.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

namespace propui_test {

struct DrawScene {
    DrawScene() { handler.SetDxfPointer(&draw); }
    ~DrawScene() { handler.SetDxfPointer(nullptr); }
    // Adds the entity to the drawing, which then holds it.
    template <class T>
    T* Add(T* entity)
    {
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, true);
        return entity;
    }
    Zeichna::CDxfDraw draw;
    Zeichna::DrawHandler handler;
};

inline double F()
{
    return Zeichna::g_LibSettings.GetLengthFactor();
}

// The grid's item; a dummy (and a failure) when the grid has none.
inline Zeichna::PropGridItem& Item(Zeichna::PropertiesDlgModel& m, int id, uint64_t data = 0)
{
    Zeichna::PropGridItem* item = m.Grid().Find(id, data);
    EXPECT_NE(item, nullptr) << id;
    static Zeichna::PropGridItem none(Zeichna::PropGridKind::Double, 0, L"");
    return item ? *item : none;
}

inline void Type(Zeichna::PropertiesDlgModel& m, int id, double value, uint64_t data = 0)
{
    Zeichna::PropGridItem& item = Item(m, id, data);
    item.SetDouble(value);
    m.OnGridNotify(3, item);
}

inline void Choose(Zeichna::PropertiesDlgModel& m, int id, int index)
{
    Zeichna::PropGridItem& item = Item(m, id);
    item.SetIndex(index);
    m.OnGridNotify(3, item);
}

} // namespace propui_test
