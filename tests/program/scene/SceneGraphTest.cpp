/*
 * Builds small trees of nodes and checks what they cache, what they undo after an exception and
 * what a walk over them reaches. Matrices are invalidated from a node downwards, bounds from an
 * object upwards, and both are computed again when next asked for; so several checks read a value
 * first to make its flag valid and then change one thing. The helper classes override virtual
 * methods to make a step visible or to make it fail. Nodes and objects are reference counted: one
 * passed as a bare new belongs to the tree, one in a ref_ptr also to the test.
 */
#include "program/scene/Camera.h"
#include "program/scene/Light.h"
#include "program/scene/MovableObject.h"
#include "program/scene/NodeVisitor.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dx::Node;
using dx::SceneNode;

// An object with a box of its own in world coordinates.
class TestObject : public dx::MovableObject {
public:
    void QueueRenderables(dx::RenderQueue&) override {}
    // Throws before the base class has run, so a refusing object keeps its old manager. Null is
    // always accepted, because undoing a failed change hands null back to the objects.
    void SetSceneManager(dx::SceneManager* manager) override
    {
        if (manager && throwOnManager) throw std::runtime_error("cannot join");
        MovableObject::SetSceneManager(manager);
    }
    // Copies box without applying the node's transform, so the result is known exactly. The radius
    // of 1 does not depend on box. The valid flag has to be set here, as nothing calls the base
    // version.
    void UpdateWorldBounds() override
    {
        m_WorldBounds = box;
        m_fBoundingRadius = 1.0f;
        m_bWorldBoundsValid = true;
    }
    dx::AxisAlignedBox box;
    bool throwOnManager = false;
};

// Counts the light selections it is asked for.
class CountingManager : public dx::SceneManager {
public:
    // Returns every light of the manager whatever the sphere is, so a test depends only on when a
    // selection happens and with which centre and radius.
    void FindLightsAffecting(const D3DXVECTOR3& centre, float radius, std::vector<dx::Light*>& lights) override
    {
        ++selections;
        lastCentre = centre;
        lastRadius = radius;
        lights.clear();
        for (dx::Light* l = GetFirstLight(); l; l = l->GetNextLight()) lights.push_back(l);
    }
    int selections = 0;
    D3DXVECTOR3 lastCentre;
    float lastRadius = 0;
};

dx::AxisAlignedBox Box(float x, float y, float z, float half)
{
    return dx::AxisAlignedBox(D3DXVECTOR3(x - half, y - half, z - half), D3DXVECTOR3(x + half, y + half, z + half));
}

// The second argument of FindChild is the number of levels to go below the direct children. The
// tree is root with a and b, and a with deep and twin.
TEST(SceneGraph, FindChildSearchesEachSubtreeBeforeTheNextSibling)
{
    util::ref_ptr<Node> root = new Node;
    util::ref_ptr<Node> a = new Node, b = new Node, deep = new Node, twin = new Node;
    a->SetName("a");
    b->SetName("wheel");
    deep->SetName("wheel");
    twin->SetName("x");
    root->AddChild(a.get());
    root->AddChild(b.get());
    a->AddChild(deep.get());
    a->AddChild(twin.get());
    EXPECT_EQ(root->FindChild(dx::NameKey("wheel"), 0), b.get());
    // With one level more, the subtree of a is searched before b is looked at, so deep wins
    // although b is nearer to the root.
    EXPECT_EQ(root->FindChild(dx::NameKey("wheel"), 1), deep.get());
    EXPECT_EQ(root->FindChild(dx::NameKey("x"), 0), nullptr);
    // A name that matches with another hash is not found.
    EXPECT_EQ(root->FindChild(dx::NameKey("a", 12345), 1), nullptr);
}

TEST(SceneGraph, WorldMatricesAreCachedAndInvalidatedDownwards)
{
    util::ref_ptr<Node> parent = new Node;
    parent->SetPosition(1, 2, 3);
    EXPECT_EQ(parent->GetWorldMatrix().m[3][1], 2.0f);
    util::ref_ptr<Node> child = new Node;
    D3DXMATRIX local;
    D3DXMatrixRotationZ(&local, 0.5f);
    local.m[3][0] = 10;
    child->SetLocalMatrix(local);
    parent->AddChild(child.get());
    // The parent stays valid; the child computes from it.
    EXPECT_TRUE(parent->GetFlags() & Node::FLAG_WORLD_VALID);
    EXPECT_FALSE(child->GetFlags() & Node::FLAG_WORLD_VALID);
    D3DXMATRIX expected;
    // Vectors are rows in Direct3D, so the local matrix comes first and the parent's second. The
    // child's origin (10, 0, 0) lands at (11, 2, 3).
    D3DXMatrixMultiply(&expected, &local, &parent->GetWorldMatrix());
    EXPECT_EQ(child->GetWorldMatrix(), expected);
    child->GetInverseWorldMatrix();

    // The same matrix or position again invalidates nothing.
    child->SetLocalMatrix(local);
    parent->SetPosition(1, 2, 3);
    EXPECT_TRUE(child->GetFlags() & Node::FLAG_WORLD_VALID);
    EXPECT_TRUE(child->GetFlags() & Node::FLAG_INVERSE_VALID);
    parent->SetPosition(0, 0, 0);
    EXPECT_FALSE(child->GetFlags() & (Node::FLAG_WORLD_VALID | Node::FLAG_INVERSE_VALID));
    EXPECT_EQ(child->GetWorldMatrix(), local);
}

TEST(SceneGraph, ASingularWorldMatrixKeepsTheOldInverse)
{
    util::ref_ptr<Node> n = new Node;
    n->SetPosition(5, 0, 0);
    ASSERT_TRUE(n->UpdateInverseWorld());
    const D3DXMATRIX before = n->PeekInverseWorldMatrix();
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    n->SetLocalMatrix(flat);
    EXPECT_FALSE(n->UpdateInverseWorld());
    // The flag is valid in spite of the failure: it tells that the current matrix has been dealt
    // with, not that the stored inverse belongs to it.
    EXPECT_TRUE(n->GetFlags() & Node::FLAG_INVERSE_VALID);
    EXPECT_EQ(n->PeekInverseWorldMatrix(), before);
}

TEST(SceneGraph, TransformRoundTrip)
{
    util::ref_ptr<Node> n = new Node;
    const D3DXQUATERNION q(0, 0, std::sin(0.3f), std::cos(0.3f));
    n->SetTransform(D3DXVECTOR3(2, 3, 4), q, D3DXVECTOR3(7, 8, 9));
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, &q);
    // Scaling comes before rotation, so row 1 of the rotation is multiplied by the y scale of 3.
    EXPECT_NEAR(n->GetLocalMatrix().m[1][0], 3 * r.m[1][0], 1e-6f);
    D3DXVECTOR3 s, t;
    D3DXQUATERNION back;
    n->GetTransform(s, back, t);
    EXPECT_NEAR(s.x, 2, 1e-5f);
    EXPECT_NEAR(s.y, 3, 1e-5f);
    EXPECT_NEAR(s.z, 4, 1e-5f);
    // q and -q are the same rotation and either may come back, hence the absolute values.
    EXPECT_NEAR(std::fabs(back.z), std::fabs(q.z), 1e-5f);
    EXPECT_EQ(t, D3DXVECTOR3(7, 8, 9));
}

// Records the order of detachments and what the parent held at the time.
class LoggingNode : public Node {
public:
    LoggingNode(std::vector<std::string>& log, std::string name, bool throwOnAttach = false)
        : m_log(log), m_throw(throwOnAttach)
    {
        SetName(std::move(name));
    }
    void OnAttached() override
    {
        if (m_throw) throw std::runtime_error("refused");
    }
    // Needs to be called while the parent is still set; the number logged shows whether this node
    // is still counted.
    void OnDetached() override { m_log.push_back(GetName() + ":" + std::to_string(GetParent()->GetChildCount())); }

private:
    std::vector<std::string>& m_log;
    bool m_throw;
};

TEST(SceneGraph, ChildrenLeaveLastFirstAndAThrowingChildIsNotKept)
{
    std::vector<std::string> log;
    util::ref_ptr<Node> root = new Node;
    root->AddChild(new LoggingNode(log, "a"));
    root->AddChild(new LoggingNode(log, "b"));
    // Held by the test as well, so the node survives the failed call. A count of 1 afterwards
    // shows that the parent kept no reference.
    util::ref_ptr<Node> refused = new LoggingNode(log, "c", true);
    EXPECT_THROW(root->AddChild(refused.get()), std::runtime_error);
    EXPECT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetLastChild()->GetName(), "b");
    EXPECT_EQ(refused->GetParent(), nullptr);
    EXPECT_EQ(refused->GetRefCount(), 1);
    root->RemoveAllChildren();
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "a:1"}));
    EXPECT_EQ(root->GetFirstChild(), nullptr);
}

TEST(SceneGraph, CloneTreeLeavesOutWhatCannotBeCloned)
{
    util::CopyOp op;
    util::ref_ptr<Node> plain = new Node;
    EXPECT_EQ(plain->CloneTree(op), nullptr);

    util::ref_ptr<SceneNode> root = new SceneNode;
    root->SetName("root");
    root->AddChild(new Node);
    util::ref_ptr<SceneNode> kept = new SceneNode;
    kept->SetName("kept");
    kept->AddChild(new SceneNode);
    root->AddChild(kept.get());
    // The object is copied along with its node, not shared, and the new camera points back to the
    // copied node.
    root->AttachObject(new dx::Camera);
    util::ref_ptr<Node> copy = root->CloneTree(op);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "root");
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_EQ(copy->GetFirstChild()->GetName(), "kept");
    EXPECT_EQ(copy->GetFirstChild()->GetChildCount(), 1);
    auto* copied = static_cast<SceneNode*>(copy.get());
    ASSERT_EQ(copied->GetObjectCount(), 1);
    EXPECT_NE(copied->GetFirstObject(), root->GetFirstObject());
    EXPECT_EQ(copied->GetFirstObject()->GetNode(), copied);
}

TEST(SceneGraph, AThrowingObjectRollsTheManagerBack)
{
    // Declared before the nodes, so it is destroyed after them; the node called managed still
    // belongs to it at the end.
    dx::SceneManager manager;
    util::ref_ptr<SceneNode> node = new SceneNode;
    TestObject *a = new TestObject, *b = new TestObject, *c = new TestObject;
    // b sits between a and c and both neighbours are checked, so the order in which the node tells
    // its objects does not matter.
    b->throwOnManager = true;
    node->AttachObject(a);
    node->AttachObject(b);
    node->AttachObject(c);
    EXPECT_THROW(node->SetSceneManager(&manager), std::runtime_error);
    EXPECT_EQ(a->GetSceneManager(), nullptr);
    EXPECT_EQ(c->GetSceneManager(), nullptr);
    EXPECT_EQ(node->GetSceneManager(), nullptr);
    EXPECT_EQ(manager.GetFirstObject(), nullptr);

    // A throwing child: its siblings told before it and the node's objects get null again.
    b->throwOnManager = false;
    util::ref_ptr<SceneNode> parent = new SceneNode;
    util::ref_ptr<SceneNode> good = new SceneNode, bad = new SceneNode;
    auto* bad_object = new TestObject;
    bad_object->throwOnManager = true;
    bad->AttachObject(bad_object);
    parent->AttachObject(new TestObject);
    parent->AddChild(good.get());
    parent->AddChild(bad.get());
    EXPECT_THROW(parent->SetSceneManager(&manager), std::runtime_error);
    EXPECT_EQ(good->GetSceneManager(), nullptr);
    EXPECT_EQ(parent->GetFirstObject()->GetSceneManager(), nullptr);
    EXPECT_EQ(parent->GetSceneManager(), nullptr);

    // Attaching below a managed node: the object joins; a refusing one is not kept.
    util::ref_ptr<SceneNode> managed = new SceneNode;
    managed->SetSceneManager(&manager);
    util::ref_ptr<TestObject> refusing = new TestObject;
    refusing->throwOnManager = true;
    EXPECT_THROW(managed->AttachObject(refusing.get()), std::runtime_error);
    EXPECT_EQ(managed->GetObjectCount(), 0);
    EXPECT_EQ(refusing->GetNode(), nullptr);
    EXPECT_EQ(refusing->GetRefCount(), 1);
    managed->AttachObject(new TestObject);
    EXPECT_EQ(manager.GetFirstObject(), managed->GetFirstObject());
}

TEST(SceneGraph, BoundsMergeUpwardsAndInvalidateUpwards)
{
    util::ref_ptr<SceneNode> root = new SceneNode, child = new SceneNode;
    root->AddChild(child.get());
    auto* object = new TestObject;
    object->box = Box(10, 0, 0, 1);
    child->AttachObject(object);
    const dx::AxisAlignedBox& box = root->GetWorldBounds();
    EXPECT_EQ(box.GetMaximum(), D3DXVECTOR3(11, 1, 1));
    // A second object invalidates the child's and the root's bounds.
    auto* other = new TestObject;
    other->box = Box(-10, 0, 0, 1);
    child->AttachObject(other);
    EXPECT_FALSE(root->HasFlag(Node::FLAG_WORLD_BOUNDS_VALID));
    // The second object starts at -11 in x. This call also makes the bounds valid again, which the
    // next step needs.
    EXPECT_EQ(root->GetWorldBounds().GetMinimum(), D3DXVECTOR3(-11, -1, -1));

    // Moving the child tells its objects, which invalidate upwards.
    child->GetWorldMatrix();
    child->SetPosition(1, 0, 0);
    EXPECT_FALSE(object->AreWorldBoundsValid());
    EXPECT_FALSE(root->HasFlag(Node::FLAG_WORLD_BOUNDS_VALID));

    // Merge rules.
    dx::AxisAlignedBox a, infinite;
    infinite.SetInfinite();
    dx::MergeBox(a, Box(0, 0, 0, 1));
    EXPECT_TRUE(a.IsFinite());
    dx::MergeBox(a, dx::AxisAlignedBox());
    EXPECT_EQ(a.GetMaximum(), D3DXVECTOR3(1, 1, 1));
    dx::MergeBox(a, infinite);
    EXPECT_TRUE(a.IsInfinite());
    dx::MergeBox(a, Box(5, 5, 5, 1));
    EXPECT_TRUE(a.IsInfinite());
}

TEST(SceneGraph, CullingByFrustumAndRenderingDistance)
{
    dx::Camera camera; // at the origin, looking down -Z
    util::ref_ptr<SceneNode> fixedRoot = new SceneNode, empty = new SceneNode;
    // Without automatic bounds the node keeps the box set by hand, so it can be infinite with
    // nothing attached.
    fixedRoot->SetFlag(Node::FLAG_AUTO_BOUNDS, false);
    dx::AxisAlignedBox infinite;
    infinite.SetInfinite();
    fixedRoot->SetWorldBounds(infinite);
    EXPECT_FALSE(fixedRoot->IsCulled(camera));
    EXPECT_TRUE(empty->IsCulled(camera));
    // A node without automatic bounds stops the upward invalidation.
    fixedRoot->AddChild(empty.get());
    EXPECT_TRUE(fixedRoot->HasFlag(Node::FLAG_WORLD_BOUNDS_VALID));

    // The distance is taken to the centre of the box, and the limit itself is still visible. At z
    // = -50.01 the near face is only 49.51 away, yet the object is culled. A distance of 0 means
    // no limit, and at z = 50 the box is behind the camera.
    struct Case {
        float distance, z;
        bool culled;
    } cases[] = {
        {50, -50, false}, {50, -50.01f, true}, {0, -5000, false}, {0, 50, true}, {50, -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        TestObject o;
        o.box = Box(0, 0, c.z, 0.5f);
        o.SetRenderingDistance(c.distance);
        EXPECT_EQ(o.IsCulled(camera), c.culled);
    }
    TestObject hidden;
    hidden.box = Box(0, 0, -50, 1);
    hidden.SetVisible(false);
    EXPECT_TRUE(hidden.IsCulled(camera));
    // Without rendering distances the far object stays.
    camera.SetUseRenderingDistances(false);
    TestObject far;
    far.box = Box(0, 0, -100, 0.5f);
    far.SetRenderingDistance(50);
    EXPECT_FALSE(far.IsCulled(camera));
}

TEST(SceneGraph, LightListsAreRebuiltWhenLightsChangeOrTheObjectMoves)
{
    CountingManager manager;
    util::ref_ptr<TestObject> loose = new TestObject;
    EXPECT_TRUE(loose->GetLights().empty());

    util::ref_ptr<SceneNode> node = new SceneNode;
    node->SetPosition(3, 4, 5);
    auto* object = new TestObject;
    node->AttachObject(object);
    EXPECT_TRUE(object->GetLights().empty()); // no manager yet
    EXPECT_EQ(manager.selections, 0);
    node->SetSceneManager(&manager);
    util::ref_ptr<dx::Light> light = new dx::Light;
    light->SetSceneManager(&manager);

    ASSERT_EQ(object->GetLights().size(), 1u);
    EXPECT_EQ(manager.selections, 1);
    // The centre is the position of the node, as box is empty here, and the radius comes from
    // UpdateWorldBounds.
    EXPECT_EQ(manager.lastCentre, D3DXVECTOR3(3, 4, 5));
    EXPECT_EQ(manager.lastRadius, 1.0f);
    object->GetLights();
    EXPECT_EQ(manager.selections, 1);
    node->SetPosition(6, 0, 0);
    object->GetLights();
    EXPECT_EQ(manager.selections, 2);
    EXPECT_EQ(manager.lastCentre, D3DXVECTOR3(6, 0, 0));
    light->SetRange(5);
    object->GetLights();
    EXPECT_EQ(manager.selections, 3);
    light->SetSceneManager(nullptr);
}

// Names the nodes it is applied to and walks on through Traverse.
class NamingVisitor : public dx::NodeVisitor {
public:
    using NodeVisitor::NodeVisitor;
    // The path includes the node itself, so the start has length 1, or 0 if no path is kept. The
    // walk goes on only through the calls below: Ascend towards the root, Traverse to the
    // children.
    void Apply(SceneNode& node) override
    {
        seen.push_back(node.GetName() + "@" + std::to_string(m_NodePath.size()));
        if (m_nTraversalMode == TRAVERSE_PARENTS)
            node.Ascend(*this);
        else
            node.Traverse(*this);
    }
    std::vector<std::string> seen;
};

TEST(SceneGraph, VisitorsFollowModeMasksAndPath)
{
    util::ref_ptr<SceneNode> root = new SceneNode, a = new SceneNode, b = new SceneNode, leaf = new SceneNode;
    root->SetName("root");
    a->SetName("a");
    b->SetName("b");
    leaf->SetName("leaf");
    root->AddChild(a.get());
    root->AddChild(b.get());
    a->AddChild(leaf.get());
    b->SetFlag(Node::FLAG_ACTIVE, false);
    leaf->SetNodeMask(0x2);

    // This mode ignores the active flag, so b is visited. The path shrinks on the way back: b has
    // length 2 after leaf had 3.
    NamingVisitor all(dx::NodeVisitor::TRAVERSE_ALL_CHILDREN);
    all.m_bKeepNodePath = true;
    root->Accept(all);
    EXPECT_EQ(all.seen, (std::vector<std::string>{"root@1", "a@2", "leaf@3", "b@2"}));
    EXPECT_TRUE(all.m_NodePath.empty());

    // b is left out because it is inactive, leaf because its mask 0x2 shares no bit with 0x1.
    NamingVisitor active(dx::NodeVisitor::TRAVERSE_ACTIVE_CHILDREN);
    active.m_nTraversalMask = 0x1;
    root->Accept(active);
    EXPECT_EQ(active.seen, (std::vector<std::string>{"root@0", "a@0"}));
    active.seen.clear();
    // The override lets leaf pass although its own mask is still 0x2. It does not help b, which is
    // inactive.
    active.m_nNodeMaskOverride = 0x1;
    root->Accept(active);
    EXPECT_EQ(active.seen, (std::vector<std::string>{"root@0", "a@0", "leaf@0"}));

    NamingVisitor up(dx::NodeVisitor::TRAVERSE_PARENTS);
    up.m_bKeepNodePath = true;
    leaf->Accept(up);
    EXPECT_EQ(up.seen, (std::vector<std::string>{"leaf@1", "a@2", "root@3"}));
}

TEST(SceneGraph, TraversalCountsClimbUntilACallbackOrNoChange)
{
    util::ref_ptr<SceneNode> root = new SceneNode, mid = new SceneNode, leaf = new SceneNode, sibling = new SceneNode;
    root->AddChild(mid.get());
    mid->AddChild(leaf.get());
    mid->AddChild(sibling.get());
    // A node's count is the number of its direct children that have a callback for this traversal
    // or a count of their own above 0.
    leaf->SetTraversalCallback(0, new dx::NodeCallback);
    EXPECT_EQ(mid->GetTraversalCount(0), 1u);
    EXPECT_EQ(root->GetTraversalCount(0), 1u);
    // mid rises from 1 to 2, but for the root it is still one child that needs the traversal, so
    // the climb ends there.
    sibling->SetTraversalCallback(0, new dx::NodeCallback);
    EXPECT_EQ(mid->GetTraversalCount(0), 2u);
    EXPECT_EQ(root->GetTraversalCount(0), 1u);
    EXPECT_EQ(root->GetTraversalCount(1), 0u);
    // Detaching a node that needs the traversal lowers its parent's count.
    mid->RemoveChild(leaf.get());
    mid->RemoveChild(sibling.get());
    EXPECT_EQ(mid->GetTraversalCount(0), 0u);
    EXPECT_EQ(root->GetTraversalCount(0), 0u);
    // Attaching one raises it again.
    mid->AddChild(leaf.get());
    EXPECT_EQ(root->GetTraversalCount(0), 1u);
}

} // namespace
