/*
 * Checks how animation keys become bone poses, from a model file's text down to single matrix
 * elements. The tests build sets of channels by hand or from a parsed file, put them on the tracks
 * of a controller, set a time and apply the result to a skeleton of one bone. SetTime moves the
 * tracks and raises the changed flag, while Apply writes the bones, so a pose is read only after
 * both, or after applying a set directly at a given time. The last part puts fakes in place of the
 * D3DX controller and its sets, to show what the copying constructor keeps, drops and releases.
 */
#include "platform/d3d/D3DX9Anim.h"
#include "platform/d3d/XFile.h"
#include "program/scene/AnimationController.h"
#include "program/scene/DxError.h"
#include "program/scene/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using dx::AnimationController;
using dx::AnimationSet;
using dx::NameKey;
using dx::Skeleton;
using dx::SkeletonLayout;

constexpr float kHalfRoot2 = 0.70710678f;

// Entries go in with identity matrices in the order of the names, so bone 0 of a skeleton built on
// the layout is the first name given. boneCount is a plain field and is set by hand once all
// entries are in.
util::ref_ptr<SkeletonLayout> Layout(std::initializer_list<const char*> names)
{
    util::ref_ptr<SkeletonLayout> layout(new SkeletonLayout);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const char* n : names) layout->AddEntry(NameKey(n), identity, -1);
    layout->boneCount = layout->GetEntryCount();
    return layout;
}

// The checks are non-fatal, so one run reports each element that is off, with its row and column.
void ExpectMatrixNear(const D3DXMATRIX& got, const D3DXMATRIX& want, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], tolerance) << "row " << i << " col " << j;
}

// Frame "arm": a quarter turn about z and a move to (1, 2, 3). Set "keys"
// holds the same pose as separate keys (rotation as the file writes it:
// w, x, y, z), set "matrix" as one matrix key.
const char* const kArm = R"(xof 0303txt 0032
AnimTicksPerSecond { 160; }
Frame arm {
  FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 1,2,3,1;; }
}
AnimationSet keys {
  Animation { { arm }
    AnimationKey { 0; 1; 0; 4; 0.70710678, 0, 0, -0.70710678;;; }
    AnimationKey { 1; 1; 0; 3; 1, 1, 1;;; }
    AnimationKey { 2; 1; 0; 3; 1, 2, 3;;; } }
}
AnimationSet matrix {
  Animation { { arm } AnimationOptions { 0; 0; }
    AnimationKey { 4; 1; 0; 16; 0,1,0,0, -1,0,0,0, 0,0,1,0, 1,2,3,1;;; } }
}
)";

// Both sets must give the frame's own matrix. The file's quaternion has z = -0.7071, while a
// row-vector matrix with m[0][1] = 1 needs z = +0.7071 (2zw = 1). The rotation therefore has to be
// conjugated on the way from file to bone, or the signs of m[0][1] and m[1][0] come out swapped.
TEST(Animation, KeysOfAFramesPoseReproduceItsMatrix)
{
    d3d::XFileContent content;
    ASSERT_EQ(d3d::ParseXFile(reinterpret_cast<const uint8_t*>(kArm), std::strlen(kArm), &content), S_OK);
    const d3d::XMatrix& f = content.root.children.at(0).transform;
    D3DXMATRIX frame;
    // Copies 64 bytes, so the parsed matrix must hold its 16 floats in the same row order as
    // D3DXMATRIX.
    std::memcpy(frame.m, f.data(), sizeof frame.m);
    d3d::ComPtr<ID3DXAnimationController> source;
    ASSERT_EQ(d3d::CreateAnimationController(content, source.Out()), S_OK);
    util::ref_ptr<AnimationController> controller(new AnimationController(source.get()));
    ASSERT_EQ(controller->GetSetCount(), 2u);
    // The file's controller plays its first set on its one track.
    ASSERT_EQ(controller->GetTrackCount(), 1u);
    EXPECT_EQ(controller->GetTrack(0)->GetSet(), controller->GetSet(0));
    EXPECT_TRUE(controller->GetTrack(0)->IsLooping());
    EXPECT_EQ(controller->GetEnabledTrackCount(), 1u);

    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(controller->GetSet(s)->GetName().GetName());
        util::ref_ptr<SkeletonLayout> layout = Layout({"arm"});
        Skeleton skeleton(nullptr, layout.get());
        // Each set gets a controller of its own with one enabled track at weight 1, so the pose
        // comes from that set alone.
        AnimationController play;
        play.AddTrack(controller->GetSet(s), true, 1, 1, true);
        play.SetTime(0);
        play.Apply(skeleton);
        ExpectMatrixNear(skeleton.GetBone(0)->GetLocalMatrix(), frame, 1e-6f);
    }
}

// The set is 2 seconds long. Looping wraps into the range from 0 up to but not including 2: 5 - 2
// * 2 = 1, -0.5 + 2 = 1.5, and 4 gives 0, not 2. Played once, a time is clamped to the two ends,
// so 3 gives 2 and -1 gives 0.
TEST(Animation, TrackTimesWrapOrStopAtTheEnds)
{
    util::ref_ptr<AnimationSet> set(new AnimationSet("walk", 1, 2));
    const struct {
        bool looping;
        float time, local;
    } cases[] = {{true, 5, 1}, {true, -0.5f, 1.5f}, {true, 4, 0}, {false, 3, 2}, {false, -1, 0}, {false, 1.25f, 1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.looping ? "looping" : "once") << " at " << c.time);
        AnimationController controller;
        controller.AddTrack(set.get(), true, 1, 1, c.looping);
        // Lowered here so that only the SetTime below can raise the flag.
        controller.SetChanged(false);
        controller.SetTime(c.time);
        EXPECT_FLOAT_EQ(controller.GetTrack(0)->GetLocalTime(), c.local);
        // The flag follows the track's local time, not the controller's: a looping track sent to 4
        // lands on 0, where it already stood, and so counts as unchanged.
        EXPECT_EQ(controller.IsChanged(), c.local != 0);
    }
    // A looping set without length stays at its start rather than at no number.
    util::ref_ptr<AnimationSet> still(new AnimationSet("still", 1, 0));
    AnimationController controller;
    controller.AddTrack(still.get(), true, 1, 1, true);
    controller.SetTime(5);
    // A remainder by zero would give NaN, which compares unequal to everything and would fail
    // here.
    EXPECT_EQ(controller.GetTrack(0)->GetLocalTime(), 0.0f);
}

// Translation keys x = 10 at tick 10 and x = 20 at tick 20; a quarter turn
// about z at tick 10 (engine convention), scale 2 throughout.
util::ref_ptr<AnimationSet> Swing()
{
    // At 10 ticks a second, the keys at ticks 10 and 20 lie at 1 and 2 seconds.
    util::ref_ptr<AnimationSet> set(new AnimationSet("swing", 10, 2));
    dx::AnimationChannel* c = set->AddChannel("arm");
    // The later key goes in first, so sampling comes out right only if insertion sorts by time.
    c->InsertTranslationKey({20, D3DXVECTOR3(20, 0, 0)});
    c->InsertTranslationKey({10, D3DXVECTOR3(10, 0, 0)});
    c->InsertRotationKey({10, D3DXQUATERNION(0, 0, kHalfRoot2, kHalfRoot2)});
    c->InsertScaleKey({0, D3DXVECTOR3(2, 2, 2)});
    // The skeletons in these tests have no bone of this name, so the channel must be passed over
    // when the set is applied.
    set->AddChannel("nobody")->InsertTranslationKey({0, D3DXVECTOR3(5, 5, 5)});
    return set;
}

// The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and then moved, which gives y =
// 2 and x equal to the sampled translation. Half weight at 1 second halves the move to 5 and the
// turn to 45 degrees, so the point lands near (6.414, 1.414). The set is applied directly and does
// not wrap: 5 seconds is tick 50, which clamps to the key at tick 20.
TEST(Animation, SamplesClampInterpolateAndWeigh)
{
    util::ref_ptr<AnimationSet> set = Swing();
    const float q = std::sin(3.14159265f / 8); // an eighth turn's quaternion part
    const struct {
        const char* name;
        float seconds, weight;
        // Expected image of the point (1, 0, 0) under the bone's local matrix.
        float x, y;
    } cases[] = {
        {"before the first key", 0, 1, 10, 2},
        {"between keys", 1.5f, 1, 15, 2},
        {"after the last key", 5, 1, 20, 2},
        {"half weight", 1, 0.5f, 5 + 2 * (1 - 2 * q * q), 2 * 2 * q * std::sqrt(1 - q * q)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        util::ref_ptr<SkeletonLayout> layout = Layout({"arm"});
        // A fresh skeleton for each case keeps an earlier pose from showing through where the
        // weight is below 1.
        Skeleton skeleton(nullptr, layout.get());
        set->Apply(skeleton, c.seconds, c.weight);
        D3DXVECTOR3 p(1, 0, 0), out;
        D3DXVec3TransformCoord(&out, &p, &skeleton.GetBone(0)->GetLocalMatrix());
        EXPECT_NEAR(out.x, c.x, 1e-5f);
        EXPECT_NEAR(out.y, c.y, 1e-5f);
        // The scale stays whole whatever the weight.
        D3DXVECTOR3 z(0, 0, 1), zOut;
        // Transforming as a normal leaves out the translation, and a turn about z does not touch
        // this axis, so its length is the scale alone.
        D3DXVec3TransformNormal(&zOut, &z, &skeleton.GetBone(0)->GetLocalMatrix());
        EXPECT_NEAR(zOut.z, 2, 1e-6f);
    }
    // Weight 0 leaves the bone as it stood; a channel without a bone does nothing.
    util::ref_ptr<SkeletonLayout> layout = Layout({"arm"});
    Skeleton skeleton(nullptr, layout.get());
    // At this time full weight would put 10 into _41, so the 0 below shows that the bone was not
    // written.
    set->Apply(skeleton, 1, 0);
    EXPECT_EQ(skeleton.GetBone(0)->GetLocalMatrix()._41, 0.0f);
    EXPECT_FALSE(skeleton.FindBone(NameKey("nobody")));
}

// Five insertions leave four keys. The one at 1.99995 lies 0.00005 ticks before the key at 2 and
// takes its place, with its own time as well as its own value. The two keys at 1.0 both stay,
// value 1 before value 9.
TEST(Animation, KeysInsertByTimeAndReplaceANearLaterOne)
{
    AnimationSet set("s", 1, 1);
    dx::AnimationChannel* c = set.AddChannel("arm");
    for (float t : {1.0f, 2.0f, 0.5f}) c->InsertTranslationKey({t, D3DXVECTOR3(t, 0, 0)});
    // Within 0.0001 ticks before the key at 2: that key is replaced.
    c->InsertTranslationKey({1.99995f, D3DXVECTOR3(7, 0, 0)});
    // An equal time goes in after the key already there.
    c->InsertTranslationKey({1.0f, D3DXVECTOR3(9, 0, 0)});
    const auto& keys = c->GetTranslation().keys;
    ASSERT_EQ(keys.size(), 4u);
    const float times[] = {0.5f, 1.0f, 1.0f, 1.99995f}, xs[] = {0.5f, 1, 9, 7};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i].Time, times[i]);
        EXPECT_EQ(keys[i].Value.x, xs[i]);
    }
    // A bone has one channel in a set; asking for a second gives null instead of the existing one.
    EXPECT_EQ(set.AddChannel("arm"), nullptr);
}

// Key indices must not be cut to 16 bits. Key 65536 would turn into key 0 and give 0 instead of
// 536, and key 69000 would turn into key 3464 and give 464 instead of 0.
TEST(Animation, ATrackOfMoreKeysThanSixteenBitsSamplesTheRightKey)
{
    util::ref_ptr<AnimationSet> set(new AnimationSet("long", 1, 69999));
    dx::AnimationChannel* c = set->AddChannel("arm");
    // A saw tooth: a wrong key cannot come out right by extrapolating a line.
    for (uint32_t k = 0; k < 70000; ++k) c->InsertTranslationKey({float(k), D3DXVECTOR3(float(k % 1000), 0, 0)});
    util::ref_ptr<SkeletonLayout> layout = Layout({"arm"});
    Skeleton skeleton(nullptr, layout.get());
    // Key k stands at tick k with x = k % 1000. Between 68999 (x = 999) and 69000 (x = 0) the
    // halfway value is 499.5. These times and values are exact in a float, which permits the plain
    // equality below.
    const float cases[][2] = {{69000, 0}, {69000.5f, 0.5f}, {68999.5f, 999.0f - 499.5f}, {65536, 536}, {3, 3}};
    // This c hides the channel pointer of the same name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        set->Apply(skeleton, c[0], 1);
        EXPECT_EQ(skeleton.GetBone(0)->GetLocalMatrix()._41, c[1]);
    }
    float ticks = 0;
    // The index is that of the first key after the time: key 69000 stands exactly at it and is
    // passed.
    EXPECT_EQ(set->FindKeyIndex(69000, ticks), 69001u);
}

// An unchanged time may spare the tracks, but Apply must not skip its work because the changed
// flag is down: something else may have moved the bones since.
TEST(Animation, SameTimeTwiceLeavesTheTracksButApplyRewritesTheBones)
{
    util::ref_ptr<AnimationSet> set = Swing();
    AnimationController controller;
    controller.AddTrack(set.get(), true, 1, 1, true);
    util::ref_ptr<SkeletonLayout> layout = Layout({"arm"});
    Skeleton skeleton(nullptr, layout.get());
    controller.SetTime(1.5f);
    controller.Apply(skeleton);
    // Held by value, because the bone's own matrix is overwritten next.
    const D3DXMATRIX posed = skeleton.GetBone(0)->GetLocalMatrix();
    D3DXMATRIX moved = posed;
    // 99 lies outside the 10 to 20 that the set's translation can give, so it cannot survive
    // unnoticed.
    moved._41 = 99;
    skeleton.GetBone(0)->SetLocalMatrix(moved);
    controller.SetChanged(false);
    controller.SetTime(1.5f);
    EXPECT_FALSE(controller.IsChanged());
    controller.Apply(skeleton);
    // Compared bit for bit: at full weight nothing of the moved matrix may remain in the new pose.
    EXPECT_EQ(std::memcmp(&skeleton.GetBone(0)->GetLocalMatrix(), &posed, sizeof posed), 0);
}

// The copy shares the set but has tracks of its own, each of which enters and leaves the set's
// list of enabled tracks by itself.
TEST(Animation, ACopyPlaysOnAfterTheOriginalIsGone)
{
    util::ref_ptr<AnimationSet> set = Swing();
    util::ref_ptr<AnimationController> original(new AnimationController);
    original->AddTrack(set.get(), true, 0.5f, 2, false);
    original->AddTrack(set.get(), false, 1, 1, true);
    original->SetTime(1.5f);
    util::ref_ptr<AnimationController> copy(new AnimationController(*original));
    EXPECT_EQ(copy->GetEnabledTrackCount(), 1u);
    EXPECT_EQ(copy->GetTime(), 1.5f);
    ASSERT_EQ(copy->GetTrackCount(), 2u);
    // The 2 passed to AddTrack as the fourth argument does not scale a time given to SetTime: 1.5
    // * 2 = 3 would have stopped at the set's end, 2.
    EXPECT_EQ(copy->GetTrack(0)->GetLocalTime(), 1.5f);
    EXPECT_EQ(copy->GetTrack(0)->GetWeight(), 0.5f);
    EXPECT_FALSE(copy->GetTrack(0)->IsLooping());
    EXPECT_FALSE(copy->GetTrack(1)->IsEnabled());
    // Both enabled tracks hang in the set's list; the original's leaves with it.
    EXPECT_EQ(set->GetFirstEnabledTrack(), copy->GetTrack(0));
    // A newly enabled track goes to the head of the list, so the copy's comes before the
    // original's. The disabled second tracks are not in it.
    EXPECT_EQ(set->GetFirstEnabledTrack()->GetNextInSet(), original->GetTrack(0));
    original = nullptr;
    EXPECT_EQ(set->GetFirstEnabledTrack(), copy->GetTrack(0));
    EXPECT_EQ(set->GetFirstEnabledTrack()->GetNextInSet(), nullptr);
    copy = nullptr;
    EXPECT_EQ(set->GetFirstEnabledTrack(), nullptr);
    // Only the local reference is left, so both controllers have given theirs back.
    EXPECT_EQ(set->GetRefCount(), 1);
}

// A model file's controller as a test wants it: sets of given animations,
// tracks naming sets, failures on demand.
struct FakeSet final : ID3DXKeyframedAnimationSet {
    struct Animation {
        std::string name;
        std::vector<D3DXKEY_VECTOR3> translation;
        std::vector<D3DXKEY_QUATERNION> rotation;
    };
    std::string name;
    std::vector<Animation> animations;
    D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP;
    // Starts at 1 for the test's own object on the stack. Release never deletes, so the count can
    // still be read after the controller is gone.
    int refs = 1;
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    const char* GetName() override { return name.c_str(); }
    // A period of 2 seconds at one tick a second, so key times read the same in ticks and in
    // seconds.
    double GetPeriod() override { return 2; }
    D3DXPLAYBACK_TYPE GetPlaybackType() override { return playback; }
    double GetSourceTicksPerSecond() override { return 1; }
    UINT GetNumAnimations() override { return UINT(animations.size()); }
    HRESULT GetAnimationNameByIndex(UINT a, const char** out) override
    {
        *out = animations[a].name.c_str();
        return S_OK;
    }
    UINT GetNumScaleKeys(UINT) override { return 0; }
    HRESULT GetScaleKey(UINT, UINT, D3DXKEY_VECTOR3*) override { return D3DERR_INVALIDCALL; }
    UINT GetNumRotationKeys(UINT a) override { return UINT(animations[a].rotation.size()); }
    HRESULT GetRotationKey(UINT a, UINT k, D3DXKEY_QUATERNION* out) override
    {
        *out = animations[a].rotation[k];
        return S_OK;
    }
    UINT GetNumTranslationKeys(UINT a) override { return UINT(animations[a].translation.size()); }
    HRESULT GetTranslationKey(UINT a, UINT k, D3DXKEY_VECTOR3* out) override
    {
        if (k >= animations[a].translation.size()) return D3DERR_INVALIDCALL;
        *out = animations[a].translation[k];
        return S_OK;
    }
};

// Sets and tracks are borrowed pointers to fakes on the test's stack. The controller does not
// count references to itself; only the sets it hands out are counted.
struct FakeController final : ID3DXAnimationController {
    std::vector<FakeSet*> sets;
    std::vector<FakeSet*> tracks; // null: an empty track
    HRESULT failSet = S_OK;
    double time = 0;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    UINT GetNumAnimationSets() override { return UINT(sets.size()); }
    HRESULT GetAnimationSet(UINT i, ID3DXKeyframedAnimationSet** out) override
    {
        // Only the last set fails, so those before it have already been handed out with a
        // reference that the caller must give back.
        if (FAILED(failSet) && i + 1 == sets.size()) return failSet;
        sets[i]->AddRef();
        *out = sets[i];
        return S_OK;
    }
    UINT GetMaxNumAnimationSets() override { return UINT(sets.size()); }
    UINT GetMaxNumTracks() override { return UINT(tracks.size()); }
    HRESULT GetTrackAnimationSet(UINT t, ID3DXKeyframedAnimationSet** out) override
    {
        *out = tracks[t];
        // As COM asks, a pointer handed out carries a reference for the caller; an empty track
        // gives null and still succeeds.
        if (tracks[t]) tracks[t]->AddRef();
        return S_OK;
    }
    // The weight tells which source track a copied one came from: track 0 has 0.25 and track 3 has
    // 1.0.
    HRESULT GetTrackDesc(UINT t, D3DXTRACK_DESC* desc) override
    {
        *desc = {0, 0.25f * float(t + 1), 3, 0, TRUE};
        return S_OK;
    }
    double GetTime() override { return time; }
};

TEST(Animation, CopiesTheModelFilesControllerAndDropsTracksOfUnknownSets)
{
    FakeSet walk, run, stray;
    walk.name = "walk";
    // (0, 0, 0.6, 0.8) has length 1, and its conjugate differs only in the sign of z. The second
    // "arm" has other values, so the test can tell which of the two was kept.
    walk.animations = {{"arm", {{0, D3DXVECTOR3(1, 0, 0)}}, {{0, D3DXQUATERNION(0, 0, 0.6f, 0.8f)}}},
                       {"arm", {{0, D3DXVECTOR3(9, 9, 9)}}, {}},
                       {"leg", {}, {}}};
    run.name = "run";
    // Ping-pong is not looping for the copy: the track is expected to stop at the end.
    run.playback = D3DXPLAY_PINGPONG;
    // On a track but not in the controller's list of sets, so its track has nothing to point to in
    // the copy.
    stray.name = "stray";
    FakeController source;
    source.sets = {&walk, &run};
    source.tracks = {&run, nullptr, &stray, &walk};
    source.time = 3;
    {
        AnimationController controller(&source);
        ASSERT_EQ(controller.GetSetCount(), 2u);
        AnimationSet* copied = controller.GetSet(0);
        // The repeated "arm" is left out; rotations come conjugated.
        ASSERT_EQ(copied->GetChannelCount(), 2u);
        EXPECT_EQ(copied->GetChannel(0)->GetTranslation().keys.at(0).Value.x, 1.0f);
        EXPECT_EQ(copied->GetChannel(0)->GetRotation().keys.at(0).Value.z, -0.6f);
        // An animation without keys still gets its channel.
        EXPECT_EQ(copied->GetChannel(1)->GetBoneName().GetName(), "leg");
        // Tracks 0 (run, played once) and 3 (walk, looping) stay; the empty and the stray one go.
        ASSERT_EQ(controller.GetTrackCount(), 2u);
        EXPECT_EQ(controller.GetTrack(0)->GetSet(), controller.GetSet(1));
        EXPECT_FALSE(controller.GetTrack(0)->IsLooping());
        EXPECT_EQ(controller.GetTrack(0)->GetWeight(), 0.25f);
        EXPECT_EQ(controller.GetTrack(1)->GetSet(), copied);
        EXPECT_TRUE(controller.GetTrack(1)->IsLooping());
        EXPECT_EQ(controller.GetTrack(1)->GetWeight(), 1.0f);
        EXPECT_EQ(controller.GetTrack(1)->GetSpeed(), 3.0f);
        // The file's time: once stops at 2 s, the loop is at 1 s.
        EXPECT_EQ(controller.GetTime(), 3.0f);
        EXPECT_EQ(controller.GetTrack(0)->GetLocalTime(), 2.0f);
        EXPECT_EQ(controller.GetTrack(1)->GetLocalTime(), 1.0f);
    }
    // The controller went out of scope above. The counts are back at 1, also for the stray set,
    // whose track was dropped after its reference had been handed out.
    EXPECT_EQ(walk.refs, 1);
    EXPECT_EQ(run.refs, 1);
    EXPECT_EQ(stray.refs, 1);

    // A set that cannot be read fails the copy and keeps nothing.
    source.failSet = D3DERR_INVALIDCALL;
    // The braces matter: with round brackets the statement would declare a reference named source
    // instead of building a controller.
    EXPECT_THROW(AnimationController{&source}, dx::DxError);
    EXPECT_EQ(walk.refs, 1);
    source.failSet = E_OUTOFMEMORY;
    // Running out of memory has an exception type of its own, apart from other D3D failures.
    EXPECT_THROW(AnimationController{&source}, Tavlin::OutOfMemoryError);
    EXPECT_EQ(walk.refs, 1);
}

} // namespace
