#pragma once
// A 2D panel over the scene: a tree of widgets under one root container,
// laid out for the viewport being drawn and queued in its render-queue group
// (950 unless changed), where the scene manager's draw context draws it.
#include "program/scene/DrawContext.h"
#include "program/scene/SceneText.h"

#include <cstdint>

namespace dx {

class Material;
class Viewport;

namespace ui {
class Container;
}

class Overlay : public OverlayResource {
public:
    explicit Overlay(const NameKey& key);
    ~Overlay() override;

    // Lays the widgets out for the viewport and queues them.
    void Update(Viewport& viewport);

    Viewport* GetViewport() const override { return m_pViewport; }
    void SetViewport(Viewport* viewport) override;
    void OnFontChanged(Font* font) override;

    ui::Container& GetRoot() { return *m_pRoot; }
    // The viewport's pixel rectangle as last laid out.
    const ui::Rect& GetRect() const { return m_Rect; }
    Material* GetMaterial() const { return m_pMaterial.get(); }
    Font* GetFont() const { return m_pFont.get(); }

    int32_t m_nGroup = 950;
    bool m_bVisible = true;

protected:
    void LoadImpl() override;
    void UnloadImpl() override;

private:
    ui::Container* m_pRoot; // owned
    Viewport* m_pViewport = nullptr;
    ui::Rect m_Rect;
    util::ref_ptr<Material> m_pMaterial;
    util::ref_ptr<Font> m_pFont;
};

} // namespace dx
