/*
 * Pixel buffers are copied, locked and taken from texture levels on the fixture's device, and the
 * results are judged largely by counting device calls. A copy is expected to try the device call
 * that suits the pools and formats, and to fall back to D3DX, which shows up as surface locks. The
 * counts run on through a test, so a check notes the count first and compares afterwards. The last
 * test follows references, to show who keeps a texture and its level buffer alive.
 */
#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/DxError.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/Texture.h"
#include "tests/program/scene/DeviceFixture.h"

#include <cstring>

namespace {

using util::ref_ptr;

struct PixelBuffers : test_scene::DeviceFixture {
    ref_ptr<dx::PixelBuffer2D> Make(D3DPOOL pool, D3DFORMAT format, int32_t w = 4, int32_t h = 4, DWORD usage = 0)
    {
        return new dx::PixelBuffer2D(w, h, format, usage, pool);
    }
    uint64_t Count(const char* method) const { return Device()->CountOf(method); }
    uint64_t Locks() const { return Device()->CountOf("IDirect3DSurface9::LockRect"); }
};

TEST_F(PixelBuffers, CopiesTakeTheFastestPathThePoolsAndFormatsAllow)
{
    bool convertible = true;
    // The callback holds the flag by reference, so setting it in the loop changes the answer for
    // the next copy.
    Factory()->Config().checkFormatConversion = [&](D3DFORMAT, D3DFORMAT) {
        return convertible ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    const RECT whole{0, 0, 4, 4}, part{0, 0, 2, 2};
    struct Case {
        const char* name;
        D3DPOOL destPool, sourcePool;
        DWORD sourceUsage;
        D3DFORMAT destFormat;
        bool convertible;
        RECT sourceRect;
        const char* fastCall; // null: the D3DX copy only
        bool fastFails;
    } cases[] = {
        {"default to default", D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, true, whole,
         "StretchRect", false},
        {"default to default, formats not convertible", D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET,
         D3DFMT_X8R8G8B8, false, whole, nullptr, false},
        {"a failing StretchRect", D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, true, whole,
         "StretchRect", true},
        {"system memory up, same format and size", D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM, 0, D3DFMT_A8R8G8B8, true, whole,
         "UpdateSurface", false},
        {"system memory up, other format", D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM, 0, D3DFMT_X8R8G8B8, true, whole, nullptr,
         false},
        {"read back a whole render target", D3DPOOL_SYSTEMMEM, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
         true, whole, "GetRenderTargetData", false},
        {"read back a part", D3DPOOL_SYSTEMMEM, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, true, part,
         nullptr, false},
        {"between system-memory surfaces", D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM, 0, D3DFMT_A8R8G8B8, true, whole,
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convertible = c.convertible;
        // A default-pool destination is a render target: the device's plain surfaces there take no lock.
        auto dest = Make(c.destPool, c.destFormat, 4, 4, c.destPool == D3DPOOL_DEFAULT ? D3DUSAGE_RENDERTARGET : 0);
        auto source = Make(c.sourcePool, D3DFMT_A8R8G8B8, 4, 4, c.sourceUsage);
        const char* calls[] = {"StretchRect", "UpdateSurface", "GetRenderTargetData"};
        uint64_t before[3];
        for (int i = 0; i < 3; ++i) before[i] = Count(calls[i]);
        // Armed for one call, after the counts were noted. The failing StretchRect is still
        // expected to count once, so this case sees both the attempt and the D3DX copy that
        // replaces it.
        if (c.fastFails) Device()->FailCall(c.fastCall, 1, D3DERR_INVALIDCALL);
        const uint64_t locks = Locks();
        dest->Blit(whole, source.get(), c.sourceRect, 0);
        // At most one of the three calls is expected, and just once. The null test stands first
        // because strcmp must not be given a null name.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Count(calls[i]) - before[i], c.fastCall && !std::strcmp(c.fastCall, calls[i]) ? 1u : 0u)
                << calls[i];
        const bool d3dx = !c.fastCall || c.fastFails;
        EXPECT_EQ(Locks() > locks, d3dx) << "the D3DX copy locks both surfaces";
    }
}

TEST_F(PixelBuffers, TheD3DXCopyFiltersAsAskedAndEmptyRectanglesCopyNothing)
{
    auto source = Make(D3DPOOL_SYSTEMMEM, D3DFMT_A8R8G8B8, 2, 1);
    {
        // The braces end the lock's life before the surface is copied from.
        auto lock = source->Lock(0);
        auto* row = static_cast<uint32_t*>(lock->GetBits());
        row[0] = 0xFF000000;
        row[1] = 0xFFFFFFFF;
    }
    auto dest = Make(D3DPOOL_SYSTEMMEM, D3DFMT_A8R8G8B8, 1, 1);
    // The surface is a single pixel, so its first 32 bits are the whole picture. A read takes a
    // lock itself, which is why the lock count below is noted after these two reads.
    auto read = [&] {
        auto lock = dest->Lock(D3DLOCK_READONLY);
        return *static_cast<uint32_t*>(lock->GetBits());
    };
    // Point filtering (1) picks one source pixel; linear (2) mixes them.
    dest->BlitFrom(source.get(), 1);
    const uint32_t point = read();
    EXPECT_TRUE(point == 0xFF000000 || point == 0xFFFFFFFF) << std::hex << point;
    dest->BlitFrom(source.get(), 2);
    const uint32_t linear = read();
    // Ruling out both source colours proves a mix without pinning its exact grey.
    EXPECT_NE(linear, 0xFF000000u);
    EXPECT_NE(linear, 0xFFFFFFFFu);

    const uint64_t locks = Locks();
    // First the destination is empty, then the source, whose left and right are both 1. Neither
    // copy may lock a surface.
    dest->Blit(RECT{0, 0, 0, 1}, source.get(), RECT{0, 0, 2, 1}, 0);
    dest->Blit(RECT{0, 0, 1, 1}, source.get(), RECT{1, 0, 1, 1}, 0);
    EXPECT_EQ(Locks(), locks);

    dx::MemoryImage image;
    // One pixel wide but no rows high. The pitch of 4 is the bytes of one 32-bit pixel.
    image.m_Rect = RECT{0, 0, 1, 0};
    image.m_nPitch = 4;
    const uint32_t pixel = 0xFF00FF00;
    // The image holds a plain pointer, so the pixel has to outlive both loads.
    image.m_pBits = &pixel;
    image.m_nFormat = D3DFMT_A8R8G8B8;
    dest->LoadFromMemory(image, D3DX_FILTER_NONE);
    EXPECT_EQ(Locks(), locks) << "an empty image loads nothing";
    image.m_Rect = RECT{0, 0, 1, 1};
    dest->LoadFromMemory(image, D3DX_FILTER_NONE);
    EXPECT_EQ(read(), 0xFF00FF00u);
}

TEST_F(PixelBuffers, ANonBlockingLockOfABusySurfaceReportsIt)
{
    auto buffer = Make(D3DPOOL_SYSTEMMEM, D3DFMT_A8R8G8B8);
    Device()->SetStillDrawing(true);
    auto busy = buffer->Lock(D3DLOCK_DONOTWAIT);
    EXPECT_TRUE(busy->IsStillDrawing());
    // A busy surface still yields a lock object, but one without bits, so callers must ask
    // IsStillDrawing before they use the pointer.
    EXPECT_EQ(busy->GetBits(), nullptr);
    busy.reset();
    Device()->SetStillDrawing(false);
    EXPECT_FALSE(buffer->Lock(D3DLOCK_DONOTWAIT)->IsStillDrawing());
}

TEST_F(PixelBuffers, ATextureLevelHoldsItsTextureAndClearsItsSlot)
{
    ref_ptr<dx::Texture2D> texture = new dx::Texture2D(dx::NameKey("level"), nullptr);
    // A size of 8 gives levels of 8, 4, 2 and 1, so the valid indexes are 0 to 3 and index 4
    // yields null.
    texture->m_nRequestedWidth = texture->m_nRequestedHeight = 8;
    texture->m_nRequestedFormat = D3DFMT_A8R8G8B8;
    texture->EnsureCreated();
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    EXPECT_EQ(texture->GetBuffer(4), nullptr);
    ref_ptr<dx::PixelBuffer2D> level1 = texture->GetBuffer(1);
    ASSERT_TRUE(level1);
    EXPECT_EQ(level1->GetWidth(), 4);
    EXPECT_EQ(level1->GetSize(), 4u * 4u * 4u) << "bytes";
    EXPECT_EQ(texture->GetBuffer(1), level1);
    // A plain pointer adds no reference, so the count of 1 below is the level buffer's own hold on
    // the texture.
    dx::Texture2D* raw = texture.get();
    texture = nullptr;
    EXPECT_EQ(raw->GetRefCount(), 1) << "the buffer keeps its texture";
    // Taken back before the buffer goes, or the texture's last reference would go with it.
    texture = raw;
    level1 = nullptr;
    // The slot was given back: a stale one would hand out the dead buffer.
    ref_ptr<dx::PixelBuffer2D> fresh = texture->GetBuffer(1);
    ASSERT_TRUE(fresh);
    // A count of 1 shows that the texture's slot is not itself counted. If it were, texture and
    // buffer would keep each other alive.
    EXPECT_EQ(fresh->GetRefCount(), 1);
    EXPECT_EQ(fresh->GetWidth(), 4);
}

} // namespace
