/*
 * Creates a CDXMeshObject, initialises it from a path and adds it to the drawing, selected on
 * request.
 */
#include "zeichna/document/DxfDraw.h"

#include "zeichna/entities/DXMeshObject.h"

namespace Zeichna {

void CDxfDraw::AddDXMesh(const std::wstring& path, bool select)
{
    const util::ref_ptr<CDXMeshObject> model(new CDXMeshObject());
    model->Initialize(path);
    AddEntityImpl(model.get(), select);
}

} // namespace Zeichna
