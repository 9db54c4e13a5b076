/*
 * Checks the vertex and index buffers and their registry across a device reset, together with
 * vertex declarations, surface locks and pixel format tables. The fixture publishes a recording
 * device through the global device pointer, and buffers created afterwards use it and appear in
 * the registry's lists. A reset goes through the registry: device objects are released, the device
 * is reset, then they are restored and listeners get their chance to refill them. Failures are
 * injected by telling the recording device which call should fail.
 */
#include "platform/d3d/RecordingDevice.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/PixelFormats.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using d3d::ComPtr;
using d3d::RecordingDevice;
using util::ref_ptr;

// A recording device as the program's device and a registry, as the engine root would own it.
struct EngineFixture : ::testing::Test {
    // Runs after the member initialisers, so the device already exists. The destructor body clears
    // the pointer before the members are destroyed.
    EngineFixture() { g_pD3DDevice = device.get(); }
    ~EngineFixture() override { g_pD3DDevice = nullptr; }

    ComPtr<RecordingDevice> device = ComPtr<RecordingDevice>::Adopt(RecordingDevice::Create());
    dx::HardwareBufferManager registry;

    // Follows the vertex list and then the index list from their heads, so the result also shows
    // the order within each list.
    std::vector<dx::HardwareBuffer*> Walk() const
    {
        std::vector<dx::HardwareBuffer*> out;
        for (auto kind : {dx::HardwareBuffer::KIND_VERTEX, dx::HardwareBuffer::KIND_INDEX})
            for (auto* b = registry.GetHead(kind); b; b = dx::HardwareBufferManager::GetNext(b)) out.push_back(b);
        return out;
    }
    void Reset()
    {
        // Direct3D 9 refuses a reset while default pool resources exist, so they go first and come
        // back only once the device works again.
        registry.ReleaseDeviceObjects();
        D3DPRESENT_PARAMETERS pp{};
        ASSERT_EQ(device->Reset(&pp), D3D_OK);
        registry.RestoreDeviceObjects();
    }
};

// Appends its name to a shared string, so one string shows both how often and in what order
// listeners were called.
struct Listener : dx::HardwareBufferListener {
    Listener(std::string n, std::string& l) : name(std::move(n)), log(l) {}
    void OnRestored(dx::HardwareBuffer*) override { log += name; }
    std::string name;
    std::string& log;
};

TEST_F(EngineFixture, ResetRefillsDefaultBuffersThroughTheirListenersAndKeepsManagedOnes)
{
    ref_ptr<dx::VertexBuffer> lost = new dx::VertexBuffer(4, 2, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    ref_ptr<dx::VertexBuffer> kept = new dx::VertexBuffer(4, 2, 0, D3DPOOL_MANAGED);
    ref_ptr<dx::IndexBuffer> indices = new dx::IndexBuffer(2, 3, 0, D3DPOOL_DEFAULT);
    // A buffer of zero bytes has no device object but is still registered.
    ref_ptr<dx::VertexBuffer> empty = new dx::VertexBuffer(12, 0, 0, D3DPOOL_DEFAULT);
    EXPECT_EQ(empty->GetSize(), 0u);
    EXPECT_EQ(empty->GetDeviceObject(), nullptr);
    // Vertex buffers, then index buffers, newest first within each.
    EXPECT_EQ(Walk(), (std::vector<dx::HardwareBuffer*>{empty.get(), kept.get(), lost.get(), indices.get()}));

    std::memcpy(lost->Lock(0, 8, 0), "abcdefgh", 8);
    lost->Unlock();
    std::memcpy(kept->Lock(0, 8, 0), "ijklmnop", 8);
    kept->Unlock();
    std::string log;
    Listener first("1", log), second("2", log), managed("m", log);
    lost->AddListener(&first);
    lost->AddListener(&second);
    kept->AddListener(&managed);
    IDirect3DVertexBuffer9* before = lost->GetDeviceObject();
    // Taken after the setup, so that only creations during the reset count.
    const uint64_t created = device->CountOf("CreateVertexBuffer");

    Reset();
    EXPECT_EQ(log, "12") << "each listener once, in order; none for the managed buffer";
    // The managed buffer survives and the empty one needs no object. The index buffer is
    // re-created through another device call, which this count does not include.
    EXPECT_EQ(device->CountOf("CreateVertexBuffer"), created + 1) << "a new object for the default buffer only";
    EXPECT_NE(lost->GetDeviceObject(), nullptr);
    EXPECT_EQ(lost->GetSize(), 8u);
    // The old bytes are gone. These listeners write nothing, so the new object still shows the
    // zeros the recording device starts it with.
    EXPECT_EQ(std::string(static_cast<char*>(lost->Lock(0, 8, D3DLOCK_READONLY)), 8), std::string(8, '\0'));
    lost->Unlock();
    EXPECT_EQ(std::string(static_cast<char*>(kept->Lock(0, 8, D3DLOCK_READONLY)), 8), "ijklmnop");
    kept->Unlock();
    (void)before;
    EXPECT_EQ(indices->GetIndexFormat(), D3DFMT_INDEX16);

    // Drops the last reference, which destroys the buffer and unlinks it from the registry.
    lost = nullptr;
    EXPECT_EQ(Walk().size(), 3u) << "a destroyed buffer leaves its list";
}

TEST_F(EngineFixture, IndexSizesChooseTheirFormat)
{
    // Of these sizes only 2 gives 16-bit indices; the odd size 3 falls to the 32-bit format.
    const struct {
        UINT size;
        D3DFORMAT format;
    } cases[] = {{2, D3DFMT_INDEX16}, {4, D3DFMT_INDEX32}, {3, D3DFMT_INDEX32}};
    for (const auto& c : cases) {
        ref_ptr<dx::IndexBuffer> b = new dx::IndexBuffer(c.size, 6, 0, D3DPOOL_MANAGED);
        EXPECT_EQ(b->GetIndexFormat(), c.format) << c.size;
        // Argument 2 of CreateIndexBuffer is the format; the device records arguments as doubles.
        EXPECT_EQ(device->Calls().back().args[2], double(c.format));
    }
}

TEST_F(EngineFixture, AFailingCreationThrowsAndRegistersNothing)
{
    const size_t live = device->LiveResources();
    device->FailCall("CreateVertexBuffer", 1, D3DERR_OUTOFVIDEOMEMORY);
    try {
        // When the constructor throws, the language frees the memory and no pointer is ever
        // stored, so the registry must not keep the half-built buffer.
        ref_ptr<dx::VertexBuffer> b = new dx::VertexBuffer(4, 4, 0, D3DPOOL_DEFAULT);
        FAIL() << "no throw";
    } catch (const dx::DxError& e) {
        EXPECT_EQ(HRESULT(e.GetErrorCode()), D3DERR_OUTOFVIDEOMEMORY);
    }
    EXPECT_TRUE(Walk().empty());
    EXPECT_EQ(device->LiveResources(), live);
}

TEST_F(EngineFixture, ARestoreThatThrowsLeavesLaterBuffersSafeToLock)
{
    ref_ptr<dx::VertexBuffer> oldest = new dx::VertexBuffer(4, 1, 0, D3DPOOL_DEFAULT);
    ref_ptr<dx::VertexBuffer> middle = new dx::VertexBuffer(4, 1, 0, D3DPOOL_DEFAULT);
    ref_ptr<dx::VertexBuffer> newest = new dx::VertexBuffer(4, 1, 0, D3DPOOL_DEFAULT);
    registry.ReleaseDeviceObjects();
    // The count starts when the failure is armed, so the three creations above do not matter.
    // Restoring runs newest first, and the second creation is the middle buffer's.
    device->FailCall("CreateVertexBuffer", 2, E_FAIL);
    EXPECT_THROW(registry.RestoreDeviceObjects(), dx::DxError);
    EXPECT_NE(newest->GetDeviceObject(), nullptr) << "the walk runs newest first";
    // The walk stopped at the middle buffer: the oldest has no device object.
    try {
        oldest->Lock(0, 4, 0);
        FAIL() << "no throw";
    } catch (const dx::DxError& e) {
        EXPECT_EQ(HRESULT(e.GetErrorCode()), D3DERR_INVALIDCALL);
    }
    // Lock reports a missing device object by throwing, Unlock by its return code.
    EXPECT_EQ(oldest->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_THROW(middle->Lock(0, 4, 0), dx::DxError);
    ref_ptr<dx::IndexBuffer> indices = new dx::IndexBuffer(2, 2, 0, D3DPOOL_DEFAULT);
    // An index buffer whose object was released directly must behave like the vertex buffers
    // above.
    indices->ReleaseDeviceObject();
    EXPECT_THROW(indices->Lock(0, 4, 0), dx::DxError);
    EXPECT_EQ(indices->Unlock(), D3DERR_INVALIDCALL);
}

TEST_F(EngineFixture, VertexSizeReusesTheBytes)
{
    ref_ptr<dx::VertexBuffer> b = new dx::VertexBuffer(1, 4800, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    b->SetVertexSize(24);
    EXPECT_EQ(b->GetVertexCount(), 200u);
    // 4800 / 28 is 171.4, so 171 whole vertices fit and the last 12 bytes stay unused. The buffer
    // itself is not re-created at another size.
    b->SetVertexSize(28);
    EXPECT_EQ(b->GetVertexCount(), 171u);
    EXPECT_EQ(b->GetSize(), 4800u);
}

TEST(VertexDeclaration, HashesAndComparesElements)
{
    dx::VertexDeclaration single({{0, 0, D3DDECLTYPE_FLOAT3, 0, 0, 0}});
    // -1 is what the stored hash holds until ComputeHash has run.
    EXPECT_EQ(single.GetHash(), -1);
    // All other fields are zero, so the value comes from D3DDECLTYPE_FLOAT3, which is 2: shifted
    // left by 8 bits it gives 0x200.
    EXPECT_EQ(single.ComputeHash(), 0x200);
    EXPECT_EQ(dx::VertexDeclaration(std::vector<D3DVERTEXELEMENT9>{}).ComputeHash(), 0) << "the end element alone";

    dx::VertexDeclaration a(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), b(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
    auto elements = a.GetElements();
    // Equal hashes do not prove equal declarations: a lookup by hash still has to compare the
    // elements.
    elements[1].Method = 1;
    dx::VertexDeclaration c(elements);
    EXPECT_EQ(c.ComputeHash(), a.ComputeHash()) << "the method is not hashed";
    EXPECT_FALSE(c == a);
    // Bit 0x1 is reserved in vertex format codes, so no declaration can be built from it.
    EXPECT_THROW(dx::VertexDeclaration(D3DFVF_XYZ | 0x1), dx::DxError);
}

TEST_F(EngineFixture, AFailingSurfaceLockGivesTheReferenceBack)
{
    ComPtr<IDirect3DSurface9> surface;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, surface.Out(), nullptr),
              D3D_OK);
    const RECT rect{1, 1, 3, 3};
    {
        dx::SurfaceLock lock(surface.get(), D3DFMT_A8R8G8B8, rect, 0, false);
        // The pitch is that of the whole surface, 4 pixels of 4 bytes, not the 8 bytes of the
        // locked rectangle.
        EXPECT_EQ(lock.GetPitch(), 16);
        EXPECT_EQ(device->Calls().back().args[1], 1.0) << "the rectangle was passed";
        // Release returns the count that is left, so this pair reads the reference count without
        // changing it.
        surface->AddRef();
        EXPECT_EQ(surface->Release(), 2u) << "the lock holds a reference";
    }
    EXPECT_EQ(device->Calls().back().method, "IDirect3DSurface9::UnlockRect");
    device->FailCall("IDirect3DSurface9::LockRect", 1, D3DERR_INVALIDCALL);
    // A destructor does not run for an object whose constructor threw, so the constructor itself
    // has to release the reference it took.
    EXPECT_THROW(dx::SurfaceLock(surface.get(), D3DFMT_A8R8G8B8, rect, 0, true), dx::DxError);
    surface->AddRef();
    EXPECT_EQ(surface->Release(), 1u) << "the reference is given back";
    // With D3DLOCK_DONOTWAIT a busy surface makes the lock fail at once, and this too must come
    // out as an exception.
    device->SetStillDrawing(true);
    EXPECT_THROW(dx::SurfaceLock(surface.get(), D3DFMT_A8R8G8B8, rect, D3DLOCK_DONOTWAIT, true), dx::DxError);
}

// Integer formats follow the first number and float formats the second, so A4R4G4B4 with 32 and 16
// becomes A8R8G8B8. Formats with alpha keep some alpha, and L8 has no counterpart and is returned
// as it is.
TEST(PixelFormats, FollowTheTables)
{
    const struct {
        D3DFORMAT format;
        int color, floats;
        D3DFORMAT expected;
    } conversions[] = {
        {D3DFMT_A8R8G8B8, 16, 0, D3DFMT_A4R4G4B4},
        {D3DFMT_R5G6B5, 32, 0, D3DFMT_X8R8G8B8},
        {D3DFMT_R32F, 0, 16, D3DFMT_R16F},
        {D3DFMT_A4R4G4B4, 32, 16, D3DFMT_A8R8G8B8},
        {D3DFMT_L8, 16, 16, D3DFMT_L8},
        {D3DFMT_G16R16F, 24, 32, D3DFMT_G32R32F},
        {D3DFMT_A2R10G10B10, 16, 0, D3DFMT_A1R5G5B5},
        {D3DFMT_X8B8G8R8, 16, 0, D3DFMT_R5G6B5},
    };
    for (const auto& c : conversions)
        EXPECT_EQ(dx::ConvertFormatDepth(c.format, c.color, c.floats), c.expected) << c.format << " " << c.color;
    // Three channels of 10 bits; the 2 alpha bits are not colour bits.
    EXPECT_EQ(dx::GetFormatColorBits(D3DFMT_A2R10G10B10), 30);
    EXPECT_EQ(dx::GetFormatColorBits(D3DFMT_X1R5G5B5), 15);
    EXPECT_EQ(dx::GetFormatAlphaBits(D3DFMT_A1R5G5B5), 1);
    EXPECT_EQ(dx::GetFormatAlphaBits(D3DFMT_X8R8G8B8), 0);
    EXPECT_EQ(dx::GetFormatDepthBits(D3DFMT_D24X4S4), 24);
    EXPECT_EQ(dx::GetFormatStencilBits(D3DFMT_D24X4S4), 4);
    EXPECT_EQ(dx::GetFormatStencilBits(D3DFMT_D16), 0);
}

} // namespace
