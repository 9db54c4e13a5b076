#include "program/core/RasterImages.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/RecordingDevice.h"
#include "program/core/PictureFunctions.h"
#include "program/core/ProgramState.h"
#include "rastex/Dib.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using test_support::Bmp24;
using test_support::Le16;
using test_support::Le32;

// Records every call; the conversions turn each pixel byte into 255 - byte or
// a fixed grey, so a test sees whether the entry took the new picture.
class RecordingPictures : public PictureFunctions {
public:
    HDIB CopyDIB(HDIB picture) override
    {
        calls.push_back("CopyDIB");
        return Copy(picture);
    }
    void SetHLSValues(HDIB, double, double, double) override { calls.push_back("SetHLSValues"); }
    void SetContrastAndBrithness(HDIB, double, double) override { calls.push_back("SetContrastAndBrithness"); }
    void SetAdaptivBrithness(HDIB, double, uint8_t, uint8_t, uint8_t) override
    {
        calls.push_back("SetAdaptivBrithness");
    }
    HDIB InvertDIB(HDIB picture) override
    {
        calls.push_back("InvertDIB");
        // Leaves before anything is allocated, so a simulated failure hands out no handle and the
        // caller has to keep the picture it already has.
        if (fail) return nullptr;
        HDIB copy = Copy(picture);
        fw::GlobalLockScope lock(copy);
        // Starts behind the header: inverting the header bytes as well would destroy the width,
        // height and bit count that the texture needs.
        for (size_t k = sizeof(BITMAPINFOHEADER); k < fw::GlobalSize(copy); ++k)
            lock.bytes()[k] = static_cast<unsigned char>(255 - lock.bytes()[k]);
        return copy;
    }
    HDIB GrayDIB(HDIB picture) override
    {
        calls.push_back("GrayDIB");
        return fail ? nullptr : Copy(picture);
    }

    static HDIB Copy(HDIB picture)
    {
        const size_t n = fw::GlobalSize(picture);
        // The copy is a separate block of the same size, so changing it leaves the source picture
        // as it was.
        HDIB copy = fw::GlobalAlloc(fw::GHND, n);
        fw::GlobalLockScope from(picture), to(copy);
        std::memcpy(to.get(), from.get(), n);
        return copy;
    }

    // Names of the calls in the order they arrived. An empty list proves that a locked picture
    // never reached the conversions.
    std::vector<std::string> calls;
    bool fail = false;
};

// First pixel byte of a picture's bitmap (blue of the bottom-left pixel).
int FirstPixelByte(Zeichna::CTextureEntry* entry)
{
    HDIB dib = entry->GetHDib();
    fw::GlobalLockScope lock(dib);
    // Correct only for bitmaps without a colour table, such as the 24-bit ones written here, where
    // the pixels directly follow the header.
    return lock.bytes()[sizeof(BITMAPINFOHEADER)];
}

// The zoom is set to 1 before a test because new pictures take their scale from it. The destructor
// body runs before the members go, so the function pointer is already null when the recorder is
// destroyed.
class RasterImages : public ::testing::Test {
protected:
    RasterImages()
    {
        SetPictureFunctions(&functions);
        g_dBmpZoom = 1.0;
    }
    ~RasterImages() override
    {
        SetPictureFunctions(nullptr);
        g_dBmpZoom = 1.0;
    }
    // Writes the file and returns its path without loading it, so a test can add a side file
    // first. The default 200 by 100 pixels measure 2 by 1 units at scale 1, since 100 pixels make
    // one unit.
    std::wstring Picture(const std::string& name, int32_t w = 200, int32_t h = 100)
    {
        dir.Write(name, Bmp24(w, h));
        return dir.Wide(name);
    }

    test_support::TempFolder dir;
    RecordingPictures functions;
    RasterImageList list;
};

// The corners are expected in the order insertion point, end of the top edge, the corner opposite,
// end of the left edge. The streamed index tells which one failed.
void ExpectCorners(C2DBitmap& b, std::initializer_list<Tensa::Vector2f> expected)
{
    Tensa::Vector2f c[4];
    b.GetCorners(c);
    int k = 0;
    for (const Tensa::Vector2f& e : expected) {
        EXPECT_NEAR(c[k].x, e.x, 1e-5) << k;
        EXPECT_NEAR(c[k].y, e.y, 1e-5) << k;
        ++k;
    }
}

TEST_F(RasterImages, CornersAndHitTestFollowPositionAngleAndScale)
{
    RasterImage* p = list.AddFromFile(Picture("plan.bmp"));
    ASSERT_NE(p, nullptr);
    p->SetPosition(10, 20);
    // The insertion point is the top-left corner and y points up, so the picture reaches from y =
    // 20 down to 19.
    ExpectCorners(*p, {{10, 20}, {12, 20}, {12, 19}, {10, 19}});
    EXPECT_EQ(list.HitTest({11, 19.5f}), p);
    EXPECT_EQ(list.HitTest({12, 19.5f}), nullptr) << "a point on the right edge is outside";
    EXPECT_EQ(list.HitTest({10, 19.5f}), nullptr);

    p->SetAngle(std::numbers::pi / 2);
    // A quarter turn anticlockwise about the insertion point takes the offset (2,0) to (0,2) and
    // (0,-1) to (1,0), giving (10,22) and (11,20).
    ExpectCorners(*p, {{10, 20}, {10, 22}, {11, 22}, {11, 20}});
    EXPECT_EQ(list.HitTest({10.5f, 21}), p);
    EXPECT_EQ(list.HitTest({11, 19.5f}), nullptr);

    // Rotating about a centre turns the insertion point too.
    p->SetAngle(0);
    // A half turn about the origin maps (10,20) to (-10,-20) and adds pi to the picture's own
    // angle.
    p->Rotate(std::numbers::pi, {0, 0});
    EXPECT_NEAR(p->m_X, -10, 1e-9);
    EXPECT_NEAR(p->m_Y, -20, 1e-9);
    EXPECT_NEAR(p->m_dAngle, std::numbers::pi, 1e-12);
}

TEST_F(RasterImages, TheSideFileGivesTheScale)
{
    // The side file shares the picture's base name. Text that gives no finite positive number
    // leaves the scale at 1, the default set by the fixture.
    struct Case {
        const char* picture;
        const char* side;
        const char* text;
        double scale;
    } cases[] = {
        {"plan.bmp", "plan.scl", "2.5", 2.5},
        {"site.jpeg", "site.scl", " 0.5\n", 0.5},
        {"old.jpeg", "old.jscl", "4", 4}, // the older rule's name still counts
        {"noext", "noext.scl", "3", 3},
        {"a.bmp", "a.scl", "nan", 1},
        {"b.bmp", "b.scl", "inf", 1},
        {"c.bmp", "c.scl", "0", 1},
        {"d.bmp", "d.scl", "-2", 1},
        {"e.bmp", "e.scl", "scale is two", 1},
        {"f.bmp", "f.scl", "", 1},
    };
    for (const Case& c : cases) {
        const std::wstring path = Picture(c.picture);
        // The side file has to exist before the picture is added, because the scale is read during
        // loading.
        dir.Write(c.side, c.text);
        RasterImage* p = list.AddFromFile(path);
        ASSERT_NE(p, nullptr) << c.picture;
        EXPECT_EQ(p->m_dScale, c.scale) << c.picture;
    }
    // 10 KB of text, and a side file that is a folder.
    const std::wstring big = Picture("g.bmp");
    dir.Write("g.scl", std::string(10240, 'x'));
    EXPECT_EQ(list.AddFromFile(big)->m_dScale, 1.0);
    const std::wstring folder = Picture("h.bmp");
    std::filesystem::create_directories(dir / "h.scl");
    EXPECT_EQ(list.AddFromFile(folder)->m_dScale, 1.0);

    // 200 pixels at scale 2.5 span 5 units.
    RasterImage* plan = list.GetAt(0);
    plan->SetPosition(0, 0);
    ExpectCorners(*plan, {{0, 0}, {5, 0}, {5, -2.5f}, {0, -2.5f}});
}

// A user whose numbers take a decimal comma still reads "2.5" as 2.5.
TEST_F(RasterImages, TheSideFileIsReadInTheCLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "cs_CZ.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Has to be read while the trial locale is active; the result is asserted only after the old
    // one is back.
    const bool isComma = std::localeconv()->decimal_point[0] == ',';
    const std::wstring path = Picture("comma.bmp");
    dir.Write("comma.scl", "2.5");
    RasterImage* p = list.AddFromFile(path);
    // Restored before the assertions, since a failing ASSERT returns at once and would leave the
    // comma locale to the tests that follow.
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_TRUE(isComma) << comma;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_dScale, 2.5);
}

TEST_F(RasterImages, NewPicturesTakeTheDefaultScaleAndClearKeepsTheLock)
{
    g_dBmpZoom = 2.0;
    RasterImage* p = list.AddFromFile(Picture("x.bmp"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_dScale, 2.0);
    // 64 bytes are enough: the 40-byte header plus two rows of 2 pixels, each 6 bytes padded to 8,
    // make 56.
    HDIB dib = fw::GlobalAlloc(fw::GHND, 64);
    {
        // The inner block ends the lock before the handle is passed to the list.
        fw::GlobalLockScope lock(dib);
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = h.biHeight = 2;
        h.biPlanes = 1;
        h.biBitCount = 24;
        std::memcpy(lock.get(), &h, sizeof h);
    }
    RasterImage* fromDib = list.AddFromDib(dib);
    ASSERT_NE(fromDib, nullptr);
    EXPECT_EQ(fromDib->m_dScale, 2.0);
    EXPECT_EQ(list.AddFromDib(nullptr), nullptr);

    p->m_bLocked = 1;
    p->m_bMirror = 1;
    p->Clear();
    // Clear goes back to a scale of 1, not to the default of 2 that applied when the picture was
    // added.
    EXPECT_EQ(p->m_dScale, 1.0);
    EXPECT_EQ(p->m_bLocked, 1);
    EXPECT_EQ(p->m_bMirror, 0);
    EXPECT_FALSE(p->HasTexture());
    EXPECT_TRUE(p->m_strFileName.empty());

    // 25 is not accepted as a default, and the zoom falls back to 1 instead of keeping the
    // previous 2. The value 0.5 is taken as it is.
    RasterImage::SetDefaultZoom(25);
    EXPECT_EQ(g_dBmpZoom, 1.0);
    RasterImage::SetDefaultZoom(0.5);
    EXPECT_EQ(g_dBmpZoom, 0.5);
}

TEST_F(RasterImages, ALockedPictureChangesNothing)
{
    RasterImage* p = list.AddFromFile(Picture("x.bmp", 2, 2));
    ASSERT_NE(p, nullptr);
    // Taken before the lock so that the last comparison shows the bitmap itself is untouched, not
    // only the settings.
    const int before = FirstPixelByte(p->GetTexture());
    p->m_bLocked = 1;
    p->Move(1, 1);
    p->SetScale(3);
    p->Rotate(1, {5, 5});
    p->AddColors(0.5f);
    p->SetTransparency(0.5);
    p->ToggleMirror();
    EXPECT_EQ(p->m_X, 0);
    EXPECT_EQ(p->m_dScale, 1.0);
    EXPECT_EQ(p->m_dAngle, 0);
    EXPECT_EQ(p->m_ColorMatrix[20], 0.0f);
    EXPECT_EQ(p->m_dTransparency, 0);
    EXPECT_EQ(p->m_bMirror, 0);
    // The return values differ under a lock: AddTransparency reports that nothing changed, while
    // InvertColors reports success although it made no conversion call.
    EXPECT_FALSE(p->AddTransparency(0.3f));
    EXPECT_TRUE(p->InvertColors());
    EXPECT_TRUE(functions.calls.empty());
    EXPECT_EQ(FirstPixelByte(p->GetTexture()), before);

    // Never hit; a locked or hidden picture the hit test passes is deselected.
    p->m_bSelected = 1;
    // The 2 by 2 pixel picture measures 0.02 units, so this point is its centre and only the lock
    // can make the hit test pass it over.
    EXPECT_EQ(list.HitTest({0.01f, -0.01f}), nullptr);
    EXPECT_EQ(p->m_bSelected, 0);
    // The same point is now tried with the picture unlocked but hidden. SelectAt returns true
    // because the selection flag differs from its state before the hit test.
    p->m_bLocked = 0;
    p->m_bDisplay = 0;
    p->m_bSelected = 1;
    EXPECT_TRUE(list.SelectAt({0.01f, -0.01f}, false, false)) << "the flag the hit test cleared counts";
    EXPECT_EQ(p->m_bSelected, 0);
}

TEST_F(RasterImages, InvertAndGrayWorkInMemoryAndReportFailure)
{
    RasterImage* p = list.AddFromFile(Picture("x.bmp", 2, 2));
    ASSERT_NE(p, nullptr);
    const int before = FirstPixelByte(p->GetTexture());
    EXPECT_TRUE(p->InvertColors());
    EXPECT_EQ(FirstPixelByte(p->GetTexture()), 255 - before);

    // A copy reads the file again: the inversion stays behind.
    RasterImage copy(*p);
    // Unlike two loads of one path through the list, copying a picture creates an entry of its
    // own, so a change to one picture's pixels does not show in the other.
    EXPECT_NE(copy.GetTexture(), p->GetTexture());
    EXPECT_EQ(copy.GetTexture()->GetFName(), p->GetTexture()->GetFName());
    EXPECT_EQ(copy.GetTexture()->GetRefCount(), 1);
    EXPECT_EQ(FirstPixelByte(copy.GetTexture()), before);

    // From here the conversions return null. MakeGray must then report false and keep the inverted
    // bitmap in place.
    functions.fail = true;
    EXPECT_FALSE(p->MakeGray());
    EXPECT_EQ(FirstPixelByte(p->GetTexture()), 255 - before);
    C2DBitmap empty;
    // Having no texture counts as failure, in contrast to a locked picture, for which the same
    // call returns true.
    EXPECT_FALSE(empty.InvertColors());
}

TEST_F(RasterImages, TransparencyAndColours)
{
    C2DBitmap b;
    // The limit itself does not count: 0.02 leaves colour processing off, and 0.021 switches it
    // on.
    b.SetTransparency(0.02);
    EXPECT_EQ(b.m_bColorProcessing, 0);
    b.SetTransparency(0.021);
    EXPECT_EQ(b.m_bColorProcessing, 1);
    b.SetTransparency(0);
    EXPECT_EQ(b.m_bColorProcessing, 1) << "never switched off here";

    b.SetTransparency(0.9);
    // 0.9 + 0.3 is held at 1.0. The next call cannot raise the value any further and therefore
    // returns false.
    EXPECT_TRUE(b.AddTransparency(0.3f));
    EXPECT_EQ(b.m_dTransparency, 1.0);
    EXPECT_FALSE(b.AddTransparency(0.3f));

    C2DBitmap c;
    // The matrix is 5 by 5, stored row by row, so 0, 6 and 12 are the red, green and blue factors
    // on the diagonal. The entries at 18 and 24 stay 1, which leaves alpha unscaled.
    c.MulColors(1.2f);
    EXPECT_EQ(c.m_bColorProcessing, 1);
    for (int k = 0; k < 25; ++k)
        EXPECT_EQ(c.m_ColorMatrix[k], k == 0 || k == 6 || k == 12 ? 1.2f : k == 18 || k == 24 ? 1.0f : 0.0f) << k;
    c.AddColors(0.25f);
    // Offsets sit in the fifth row, elements 20 to 22 for the colours. Element 23 belongs to alpha
    // and stays 0.
    EXPECT_EQ(c.m_ColorMatrix[20], 0.25f);
    EXPECT_EQ(c.m_ColorMatrix[22], 0.25f);
    EXPECT_EQ(c.m_ColorMatrix[23], 0.0f);
    c.ResetColorMatrix();
    // In a 5 by 5 matrix the diagonal elements are 0, 6, 12, 18 and 24, the multiples of 6, so
    // this tests for the identity.
    for (int k = 0; k < 25; ++k) EXPECT_EQ(c.m_ColorMatrix[k], k % 6 == 0 ? 1.0f : 0.0f) << k;

    // Select: 0 sets, 1 clears, anything else inverts and always reports.
    EXPECT_TRUE(c.Select(0));
    EXPECT_FALSE(c.Select(0));
    EXPECT_TRUE(c.Select(1));
    EXPECT_TRUE(c.Select(7));
    EXPECT_TRUE(c.IsSelected());

    // Properties come back also while locked; hidden or locked deselects.
    RasterImageProps props;
    // The picture is still selected from the Select(7) above, which is what makes the deselection
    // by the locked flag visible.
    c.GetProperties(props);
    props.x = 4;
    props.locked = 1;
    c.SetProperties(props);
    EXPECT_EQ(c.m_X, 4);
    EXPECT_FALSE(c.IsSelected());
}

TEST_F(RasterImages, ListOperationsAndTheLonePicture)
{
    RasterImage* a = list.AddFromFile(Picture("a.bmp"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(list.CountSelected(), 1) << "a lone picture counts as selected";
    EXPECT_TRUE(list.MoveSelected(1, 2));
    EXPECT_EQ(a->m_X, 1);
    RasterImage* b = list.AddFromFile(Picture("b.bmp"));
    // With two pictures and none selected the rule for a lone picture no longer applies, so
    // nothing moves.
    EXPECT_FALSE(list.MoveSelected(1, 2));
    EXPECT_EQ(a->m_X, 1);
    EXPECT_EQ(list.GetFirstSelected(), nullptr);
    b->m_bSelected = 1;
    b->m_bLocked = 1;
    EXPECT_TRUE(list.MoveSelected(1, 2)) << "a locked picture still counts";
    EXPECT_EQ(b->m_X, 0);
    // The two operations report differently for a locked selection: moving returns true for having
    // found one, whereas transparency returns true only if a value changed.
    EXPECT_FALSE(list.AddTransparencySelected(0.5f));
    b->m_bLocked = 0;
    EXPECT_TRUE(list.AddTransparencySelected(0.5f));
    // Removes b alone. That leaves a as the lone picture, which the second deletion then takes
    // although it is not selected.
    EXPECT_TRUE(list.DeleteSelected());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), a);
    EXPECT_EQ(list.GetAt(1), nullptr);
    EXPECT_TRUE(list.DeleteSelected()) << "the lone unselected picture";
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.DeleteSelected());
}

TEST_F(RasterImages, ClickSelection)
{
    RasterImage* a = list.AddFromFile(Picture("a.bmp"));
    RasterImage* b = list.AddFromFile(Picture("b.bmp"));
    ASSERT_TRUE(a && b);
    // Puts b at x from 10 to 12, clear of a at 0 to 2, so a click can hit only one of them.
    b->SetPosition(10, 0);
    a->m_bSelected = b->m_bSelected = 1;
    EXPECT_TRUE(list.SelectAt({1, -0.5f}, false, false));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_FALSE(list.SelectAt({1, -0.5f}, false, false)) << "no flag changed";
    // The third argument is the pick-add mode. Clicking a picture that is already selected changes
    // no flag there either.
    EXPECT_FALSE(list.SelectAt({1, -0.5f}, false, true));
    // With Shift only the picture that was hit changes; a keeps its selection until the miss
    // below.
    EXPECT_TRUE(list.SelectAt({11, -0.5f}, true, false)) << "Shift inverts";
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(list.SelectAt({11, -0.5f}, true, true)) << "Shift with pick-add deselects";
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(list.SelectAt({50, 50}, false, false)) << "a miss deselects every picture";
    EXPECT_FALSE(a->IsSelected());

    // The topmost of overlapping pictures is hit.
    b->SetPosition(0, 0);
    // Both pictures now cover the point, and the one later in the list wins, so list order is also
    // stacking order.
    EXPECT_EQ(list.HitTest({1, -0.5f}), b);
}

TEST_F(RasterImages, ReorderingKeepsTheRelativeOrder)
{
    // Each digit is the selection flag of A, B and C in turn. For "101" to the front, A and C move
    // behind B and stay in that order: BAC.
    struct Case {
        const char* selected;
        bool front;
        const char* order;
    } cases[] = {
        {"101", true, "BAC"}, {"011", false, "BCA"}, {"111", true, "ABC"}, {"000", false, "ABC"},
        {"001", true, "ABC"}, {"100", false, "ABC"}, {"010", true, "ACB"},
    };
    for (const Case& c : cases) {
        list.RemoveAll();
        RasterImage* p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = list.AddFromFile(Picture(std::string(1, static_cast<char>('a' + k)) + ".bmp"));
            ASSERT_NE(p[k], nullptr);
            p[k]->m_bSelected = c.selected[k] == '1';
        }
        const bool moved = c.front ? list.BringSelectedToFront() : list.SendSelectedToBack();
        std::string order;
        // Follows the forward links and names the pictures by address, so a lost or doubled node
        // would show in the string.
        for (RasterImage* q = list.GetHead(); q; q = q->m_pNext)
            order += static_cast<char>('A' + (q == p[0] ? 0 : q == p[1] ? 1 : 2));
        EXPECT_EQ(order, c.order) << c.selected << c.front;
        // The result tells whether the order changed, not whether something was selected: "001" to
        // the front returns false because C is already last.
        EXPECT_EQ(moved, order != "ABC") << c.selected << c.front;
        // The outer links must be null after relinking, or a walk along the list would run past
        // its ends.
        ASSERT_EQ(list.GetTail()->m_pNext, nullptr);
        ASSERT_EQ(list.GetHead()->m_pPrev, nullptr);
    }
}

TEST_F(RasterImages, LoadingSharesOneEntryPerPath)
{
    const std::wstring path = Picture("x.bmp");
    RasterImage* a = list.AddFromFile(path);
    RasterImage* b = list.AddFromFile(path);
    ASSERT_TRUE(a && b);
    // Both pictures refer to the same entry, so the file is held once however many pictures show
    // it.
    EXPECT_EQ(a->GetTexture(), b->GetTexture());
    EXPECT_EQ(a->m_strFileName, path);
    EXPECT_EQ(a->GetTexture()->GetDibWidth(), 200);

    EXPECT_EQ(list.AddFromFile(dir.Wide("missing.bmp")), nullptr);
    EXPECT_EQ(list.AddFromFile(L""), nullptr);
    EXPECT_EQ(list.GetCount(), 2);

    // After a project is read the pictures have names only.
    list.RemoveAll();
    for (const char* name : {"x.bmp", "gone.bmp", "x.bmp"}) {
        auto p = std::make_unique<RasterImage>();
        p->m_strFileName = dir.Wide(name);
        list.Append(std::move(p));
    }
    // Loads the pictures that have a name but no texture and drops those whose file cannot be
    // read. Of the three, gone.bmp goes and index 1 becomes the second x.bmp.
    list.ReloadMissing();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.GetAt(0)->HasTexture());
    EXPECT_EQ(list.GetAt(1)->m_strFileName, path);
}

TEST_F(RasterImages, DamagedFilesGiveNoPicture)
{
    const std::string good = Bmp24(4, 2);
    // Overwrites bytes at a file offset without changing the length. In a BMP file, 10 is the
    // pixel offset, 18 the width, 22 the height, 28 the bits per pixel and 30 the compression.
    const auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // The header claims 300 colours, though 8 bits can address only 256, and the 64 bytes appended
    // to it are fewer than the 1024 of a full palette.
    const std::string palette8 = "BM" + Le32(0) + Le32(0) + Le32(14 + 40 + 1024) + Le32(40) + Le32(4) + Le32(2) +
                                 Le16(1) + Le16(8) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(300) + Le32(0);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zerowidth.bmp", patched(18, Le32(0))},
        {"zeroheight.bmp", patched(22, Le32(0))},
        {"huge.bmp", patched(18, Le32(1000000) + Le32(1000000))},
        {"zerobits.bmp", patched(28, Le16(0))},
        {"rle.bmp", patched(30, Le32(1))},
        {"palette.bmp", palette8 + std::string(64, '\0')},
        {"shortheader.bmp", good.substr(0, 30)},
        {"empty.bmp", ""},
        {"text.png", "not a picture at all"},
    };
    const std::wstring keep = Picture("keep.bmp");
    RasterImage* kept = list.AddFromFile(keep);
    // This good picture is the one the count below refers to: none of the damaged files may add a
    // list entry.
    ASSERT_NE(kept, nullptr);
    for (const Case& c : cases) {
        dir.Write(c.name, c.bytes);
        EXPECT_EQ(list.AddFromFile(dir.Wide(c.name)), nullptr) << c.name;
    }
    std::filesystem::create_directories(dir / "folder.bmp");
    EXPECT_EQ(list.AddFromFile(dir.Wide("folder.bmp")), nullptr);
    EXPECT_EQ(list.GetCount(), 1);

    // BMP files read as the image conversion library reads them: a cut file,
    // or one whose pixels lie behind an offset past its end, is damaged, and
    // a negative width counts by its magnitude.
    for (const Case& c :
         {Case{"offset.bmp", patched(10, Le32(1000))}, Case{"size.bmp", good.substr(0, good.size() - 5)}}) {
        dir.Write(c.name, c.bytes);
        EXPECT_EQ(list.AddFromFile(dir.Wide(c.name)), nullptr) << c.name;
    }
    dir.Write("negativewidth.bmp", patched(18, Le32(static_cast<uint32_t>(-4))));
    EXPECT_NE(list.AddFromFile(dir.Wide("negativewidth.bmp")), nullptr);
    EXPECT_EQ(list.GetCount(), 2);

    // Loading a damaged file into a picture leaves it without texture.
    dir.Write("keep.bmp", "BM");
    kept->Load(keep, false, false);
    EXPECT_FALSE(kept->HasTexture());
}

// Catches what the recording context leaves out: texture coordinates and the texture.
class SolidRecorder : public Zeichna::RecordingDrawContext {
public:
    // Calls the base first so that Find still sees the call, then copies the four texture
    // coordinates, because the caller's array need not outlive the call. Only the first normal is
    // kept.
    void DrawSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f* normals, const Tensa::Vector2f* uv,
                   Zeichna::CTextureEntry* texture, float tw, float th, bool transparent, unsigned char alpha) override
    {
        Zeichna::RecordingDrawContext::DrawSolid(corners, normals, uv, texture, tw, th, transparent, alpha);
        coords.assign(uv, uv + 4);
        normal = normals[0];
        entry = texture;
    }
    std::vector<Tensa::Vector2f> coords;
    Tensa::Vector3f normal;
    // Not owned; it serves only to compare addresses with the picture's texture.
    Zeichna::CTextureEntry* entry = nullptr;
};

TEST_F(RasterImages, DrawingHandsTheSettingsToTheContext)
{
    RasterImage* p = list.AddFromFile(Picture("x.bmp"));
    ASSERT_NE(p, nullptr);
    CDC screen(std::make_unique<gdi::RecordingDevice>());
    // The second argument marks this device as a printer, on which selection markers must not
    // appear.
    CDC printer(std::make_unique<gdi::RecordingDevice>(fw::DeviceMetrics().Screen(), true));
    SolidRecorder ctx;
    p->Draw(&screen, ctx, true);
    ASSERT_EQ(ctx.Find("DrawSolid").size(), 1u);
    const auto* solid = ctx.Find("DrawSolid")[0];
    // Corner 2 is the bottom-right one, 2 units from the insertion point at the origin.
    EXPECT_EQ(solid->model[2].x, 2);
    EXPECT_EQ(solid->model[2].z, 0);
    EXPECT_EQ(solid->fsize, 0);
    EXPECT_FALSE(solid->closed);
    EXPECT_EQ(solid->flags, 255u);
    EXPECT_EQ(ctx.entry, p->GetTexture());
    EXPECT_EQ(ctx.normal.z, 1);
    ASSERT_EQ(ctx.coords.size(), 4u);
    EXPECT_EQ(ctx.coords[1].x, 1);
    EXPECT_EQ(ctx.coords[2].y, 1);
    ASSERT_EQ(ctx.Find("SetBrush").size(), 1u);
    EXPECT_EQ(ctx.Find("SetBrush")[0]->brush.color, 0xFFFFFFFFu);
    EXPECT_EQ(ctx.Find("SetBrush")[0]->brush.style, 0u);
    EXPECT_TRUE(ctx.Find("DrawMarkers").empty());

    // Clearing before a new draw keeps index 0 of Find on the latest call instead of the first
    // one.
    ctx.Clear();
    p->m_bMirror = 1;
    p->Draw(&screen, ctx, true);
    // Mirroring swaps the horizontal texture coordinates between left and right. The corners and
    // the vertical coordinates stay as they were.
    EXPECT_EQ(ctx.coords[0].x, 1);
    EXPECT_EQ(ctx.coords[1].x, 0);
    EXPECT_EQ(ctx.coords[2].y, 1);
    EXPECT_EQ(ctx.coords[3].x, 1);

    ctx.Clear();
    p->SetTransparency(0.5);
    p->MulColors(2);
    p->Draw(&screen, ctx, true);
    // The alpha is 255 * (1 - 0.5) = 127.5, cut to 127, and it appears again as 0x7F in the top
    // byte of the brush colour.
    EXPECT_EQ(ctx.Find("DrawSolid")[0]->flags, 127u);
    EXPECT_TRUE(ctx.Find("DrawSolid")[0]->closed);
    EXPECT_EQ(ctx.Find("SetBrush")[0]->brush.color, 0x7FFFFFFFu);
    EXPECT_TRUE(p->GetTexture()->GetUseColorMatrix());
    EXPECT_EQ(p->GetTexture()->GetColorMatrix().m[0][0], 2.0f);
    EXPECT_EQ(p->GetTexture()->GetWhiteColorThreshold(), 0);

    ctx.Clear();
    // 0.01 is too little to count as transparency by itself, so the solid is drawn as transparent
    // here because of the white key.
    p->SetTransparency(0.01);
    p->SetWhiteTransparency(true);
    p->Draw(&screen, ctx, false);
    EXPECT_EQ(p->GetTexture()->GetWhiteColorThreshold(), 3);
    EXPECT_TRUE(ctx.Find("DrawSolid")[0]->closed);
    EXPECT_FALSE(p->GetTexture()->GetUseColorMatrix()) << "vehicle pictures do not apply the matrix";

    ctx.Clear();
    p->m_bSelected = 1;
    p->Draw(&screen, ctx, true);
    ASSERT_EQ(ctx.Find("DrawMarkers").size(), 1u);
    EXPECT_EQ(ctx.Find("DrawMarkers")[0]->size, 4);
    EXPECT_EQ(ctx.Find("DrawMarkers")[0]->model.size(), 4u);
    // Although the picture is selected, its four corner markers take the colour of unselected
    // grips.
    EXPECT_EQ(ctx.Find("SetPen").back()->pen.color, Zeichna::GetUnselectedGripColor());
    ctx.Clear();
    p->Draw(&printer, ctx, true);
    EXPECT_TRUE(ctx.Find("DrawMarkers").empty());
    ctx.Clear();
    // Hiding removes the picture but not its markers, as the selection flag was set directly and
    // is still 1.
    p->m_bDisplay = 0;
    p->Draw(&screen, ctx, true);
    EXPECT_TRUE(ctx.Find("DrawSolid").empty());
    EXPECT_EQ(ctx.Find("DrawMarkers").size(), 1u);
    ctx.Clear();
    p->Draw(nullptr, ctx, true);
    EXPECT_TRUE(ctx.calls.empty());

    // A vehicle picture draws onto the corners it was given.
    C2DCarBitmap car;
    car.Load(dir.Wide("x.bmp"), true, true);
    ASSERT_TRUE(car.HasTexture());
    // Moves one stored corner away from the rectangle. GetCorners and Draw must both use it as it
    // stands instead of working the corners out from position, angle and scale.
    car.m_Corners[2] = {7.5f, -3};
    Tensa::Vector2f c[4];
    car.GetCorners(c);
    EXPECT_EQ(c[2].x, 7.5f);
    ctx.Clear();
    car.Draw(&screen, ctx, false);
    EXPECT_EQ(ctx.Find("DrawSolid")[0]->model[2].x, 7.5);
}

// White transparency on real pixels: the two near-white pixels let the black
// ground through, the slightly darker one and the red one stay.
TEST_F(RasterImages, WhiteTransparencyKeysOutNearWhitePixels)
{
    // Values are 0xRRGGBB with the top row first. With a threshold of 3, 0xFD lies 2 below white
    // and is keyed out, while 0xFC lies 3 below and stays.
    const uint32_t pixels[2][2] = {{0xFFFFFF, 0xFDFEFF}, {0xFCFFFF, 0xFF0000}};
    dir.Write("quarters.bmp", Bmp24(2, 2, [&](int32_t x, int32_t y) { return pixels[y][x]; }));
    RasterImage* p = list.AddFromFile(dir.Wide("quarters.bmp"));
    ASSERT_NE(p, nullptr);
    // Two pixels over 100 units: scale 5000; the picture's top-left at (0, 100).
    p->SetScale(5000);
    p->SetPosition(0, 100);
    p->SetColorProcessing(true);
    p->SetWhiteTransparency(true);

    CDC cdc(std::make_unique<gdi::RasterDevice>(100, 100));
    // The black ground makes a keyed pixel read as 0, far from the 252 to 255 of one that was
    // drawn.
    cdc.FillSolidRect({0, 0, 100, 100}, 0);
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(Zeichna::fRect(0, 100, 100, 0), RECT{0, 0, 100, 100}, 0);
    dc.BeginDraw(&cdc);
    p->Draw(&cdc, dc, true);
    dc.EndDraw();
    // The stretch filters across pixel borders: a few steps of the neighbours may show.
    auto near = [&](int x, int y, int r, int g, int b) {
        const gdi::COLORREF p = cdc.GetPixel(x, y);
        // A COLORREF holds red in its lowest byte, the reverse of the order in the pixel table
        // above.
        const int got[3] = {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
        const int want[3] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            if (std::abs(got[k] - want[k]) > 4) return testing::AssertionFailure() << std::hex << "0x" << p;
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(near(25, 25, 0, 0, 0));
    EXPECT_TRUE(near(75, 25, 0, 0, 0));
    EXPECT_TRUE(near(25, 75, 252, 255, 255));
    EXPECT_TRUE(near(75, 75, 255, 0, 0));
}

} // namespace
