/*
 * Turns a failed device result into a thrown DxError, whose message is looked up from the stored
 * code only when asked for.
 */
#include "program/scene/DxError.h"

#include "platform/d3d/ResultNames.h"

namespace dx {

namespace {

const Tavlin::RuntimeClass kDxErrorClass{"DxError", Tavlin::SystemError::GetThisClass()};

} // namespace

const Tavlin::RuntimeClass* DxError::GetThisClass()
{
    return &kDxErrorClass;
}
const Tavlin::RuntimeClass* DxError::GetRuntimeClass() const
{
    return &kDxErrorClass;
}

std::wstring DxError::GetMessage() const
{
    return d3d::ResultName(static_cast<HRESULT>(GetErrorCode()));
}

void DxError::_Raise(HRESULT hr)
{
    // Tested first, so exhausted memory does not surface as a DxError.
    if (hr == E_OUTOFMEMORY) Tavlin::OutOfMemoryError::_Raise();
    throw DxError(hr);
}

} // namespace dx
