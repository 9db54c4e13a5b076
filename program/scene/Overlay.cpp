/*
 * Keeps one widget tree tied to a viewport: loading gives the root container this overlay as its
 * context, unloading takes it away, and Update prepares the tree and queues it under m_nGroup.
 */
#include "program/scene/Overlay.h"

#include "program/scene/Component.h"
#include "program/scene/FontManager.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Viewport.h"

namespace dx {

Overlay::Overlay(const NameKey& key) : OverlayResource(key, nullptr), m_pRoot(new ui::Container())
{
    try {
        if (g_pMaterialManager) m_pMaterial = g_pMaterialManager->GetDefaultOverlayMaterial();
        if (g_pFontManager) m_pFont = g_pFontManager->GetDefaultFont();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the raw root pointer is freed
        // here.
        delete m_pRoot;
        throw;
    }
}

Overlay::~Overlay()
{
    m_pRoot->SetContext(nullptr);
    m_pFont = nullptr;
    m_pMaterial = nullptr;
    delete m_pRoot;
}

void Overlay::LoadImpl()
{
    m_pRoot->SetContext(this);
}

void Overlay::UnloadImpl()
{
    m_pRoot->SetContext(nullptr);
}

void Overlay::SetViewport(Viewport* viewport)
{
    m_pViewport = viewport;
    if (m_pRoot->IsLaidOut()) m_pRoot->InvalidateLayout();
}

void Overlay::OnFontChanged(Font* font)
{
    m_pRoot->OnFontChanged(font);
}

void Overlay::Update(Viewport& viewport)
{
    if (!m_bVisible) return;
    // Only the pointer is compared. After a resize, OverlayManager::DetachViewport sets it to
    // null, and that makes the rectangle be read again here.
    if (&viewport != m_pViewport) {
        m_pViewport = &viewport;
        m_Rect = {float(viewport.GetLeft()), float(viewport.GetTop()), float(viewport.GetWidth()),
                  float(viewport.GetHeight())};
        if (m_pRoot->IsLaidOut()) m_pRoot->InvalidateLayout();
    }
    m_pRoot->Prepare();
    m_pRoot->Update(m_nGroup, float(m_pRoot->GetChildCount()), 1.0f);
}

} // namespace dx
