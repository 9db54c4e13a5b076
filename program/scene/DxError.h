#pragma once
// The scene engine's exception: a system error carrying a 3D device result
// code. Engine operations either succeed or raise it; nothing else returns a
// failed device result to its caller.
#include "platform/d3d/D3D9Types.h"
#include "tavlin/Throwable.h"

namespace dx {

class DxError : public Tavlin::SystemError {
public:
    static const Tavlin::RuntimeClass* GetThisClass();
    const Tavlin::RuntimeClass* GetRuntimeClass() const override;

    // The symbolic name of the result code ("D3DERR_DEVICELOST"), "Unknown"
    // for a code the name table does not list.
    std::wstring GetMessage() const override;

    // E_OUTOFMEMORY raises the ready-made out-of-memory error instead.
    [[noreturn]] static void _Raise(HRESULT hr);

private:
    explicit DxError(HRESULT hr) : SystemError(static_cast<uint32_t>(hr)) {}
};

// Raises for a failing device result (negative); success codes pass.
inline void ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr)) DxError::_Raise(hr);
}

} // namespace dx
