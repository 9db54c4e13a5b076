/*
 * Configures one length field from the current settings; after a change of unit it must be called
 * again.
 */
#include "zeichna/tools/ToolPointFields.h"

#include "zeichna/document/LibSettings.h"

namespace Zeichna {

void SetUpLengthField(Tavlin::DDXFloat& field, uint32_t style)
{
    field.SetStyle(style);
    field.SetRange(-1e6f, 1e6f);
    field.SetConvFactor(static_cast<float>(g_LibSettings.GetLengthFactor()));
}

} // namespace Zeichna
