/*
 * Builds a mesh's material list from the material records of a model file, in record order, so
 * that the index in the list matches the attribute id. A material without techniques gets one
 * technique with one pass, which SetUpPass fills with colours, texture and blending. One that
 * already has a technique is shared unchanged.
 */
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Mesh.h"
#include "program/scene/ModelTextures.h"
#include "program/scene/Pass.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureUnitState.h"

#include <cstdio>

namespace dx {

namespace {

// Texture names in model files are single-byte text.
std::wstring Widen(const char* text)
{
    std::wstring out;
    // The cast keeps bytes above 0x7F positive where char is signed: 0xE9 becomes U+00E9 instead
    // of a sign-extended value.
    for (; *text; ++text) out += wchar_t(static_cast<unsigned char>(*text));
    return out;
}

void SetUpPass(Pass& pass, const D3DXMATERIAL& source, DWORD fvf, const std::wstring& textureFolder)
{
    const D3DMATERIAL9& m = source.MatD3D;
    pass.m_Material.m_Material = m;
    pass.m_Material.m_bSpecular = m.Specular.r != 0 || m.Specular.g != 0 || m.Specular.b != 0;
    // Colours stored in the vertices take precedence over the material's own.
    pass.m_Material.m_nDiffuseSource = (fvf & D3DFVF_DIFFUSE) ? D3DMCS_COLOR1 : D3DMCS_MATERIAL;
    pass.m_Material.m_nSpecularSource = (fvf & D3DFVF_SPECULAR) ? D3DMCS_COLOR2 : D3DMCS_MATERIAL;
    // A texture name that is missing or would leave the model's folder
    // leaves the pass untextured.
    if (source.pTextureFilename && *source.pTextureFilename) {
        const std::wstring file = ResolveModelTexture(textureFolder, Widen(source.pTextureFilename));
        if (!file.empty()) {
            TextureUnitState* unit = pass.CreateTextureUnitFromFile(file, 0, D3DRTYPE_TEXTURE);
            unit->m_nColorOp = D3DTOP_MODULATE, unit->m_nColorArg1 = D3DTA_TEXTURE, unit->m_nColorArg2 = D3DTA_CURRENT;
            unit->m_nAlphaOp = D3DTOP_SELECTARG1, unit->m_nAlphaArg1 = D3DTA_TEXTURE,
            unit->m_nAlphaArg2 = D3DTA_CURRENT;
            pass.m_nSourceBlend = D3DBLEND_SRCALPHA, pass.m_nDestBlend = D3DBLEND_INVSRCALPHA;
            // Texels with alpha 0 fail the test and so write neither colour nor depth; the alpha
            // comes from the texture alone.
            pass.m_nAlphaFunc = D3DCMP_NOTEQUAL, pass.m_nAlphaRef = 0;
        }
    }
    if (m.Diffuse.a < 1) {
        pass.m_nSourceBlend = D3DBLEND_SRCALPHA, pass.m_nDestBlend = D3DBLEND_INVSRCALPHA;
        // Without depth writes, surfaces behind a translucent one can still be drawn after it.
        pass.m_bDepthWrite = false;
    }
}

} // namespace

void Mesh::CreateMaterials(const D3DXMATERIAL* materials, uint32_t count, ResourceGroup* group,
                           const std::wstring& textureFolder)
{
    m_materials.clear();
    m_materials.reserve(count ? count : 1);
    m_strTextureFolder = textureFolder;
    if (count == 0) {
        m_materials.emplace_back(g_pMaterialManager->GetDefaultMaterial());
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        char suffix[16];
        // The index is hexadecimal with at least three digits: 10 gives "#00a". Even the largest
        // 32-bit index needs only ten characters with the terminator.
        std::snprintf(suffix, sizeof suffix, "#%03x", unsigned(i));
        util::ref_ptr<Material> material = g_pMaterialManager->Create(GetName() + suffix, group);
        // The vertex format is read here, so the geometry must be in the mesh before its materials
        // are made.
        if (material->GetTechniqueCount() == 0)
            SetUpPass(*material->CreateTechnique()->CreatePass(), materials[i], m_dwFVF, textureFolder);
        m_materials.push_back(std::move(material));
    }
}

} // namespace dx
