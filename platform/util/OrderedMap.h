/*
 * Keeps unique keys in a balanced search tree by changing links rather than contents, so a node
 * stays at its address until it is erased. The tree hangs from a header embedded in the map, which
 * holds the root and both ends and doubles as the end position. Insertion descends by the
 * comparator, takes storage from the pool, links a red leaf and repairs colours upwards. Removal
 * relinks the neighbours, repairs the balance, then destroys the node and returns its storage.
 * Iterators follow the parent links and carry the header to recognise the end.
 */
#pragma once
// Red-black tree map with pooled nodes: the memo of CopyOp and the batch table
// of the GDI context. Iteration runs in ascending key order.
#include "platform/util/BlockPool.h"

#include <cstddef>
#include <functional>
#include <new>
#include <utility>

namespace util {

template <class K, class V, class Compare = std::less<K>>
class OrderedMap {
    // Links and colour without key or value, so the header can be one without constructing a K or
    // V.
    struct NodeBase {
        NodeBase* parent;
        NodeBase* left;
        NodeBase* right;
        // The root is black, a red node has no red child, and every path from a node down to a
        // null link crosses equally many black nodes. Null links count as black.
        bool red;
    };

public:
    struct Node : NodeBase {
        template <class KK, class VV>
        Node(KK&& k, VV&& v)
            : NodeBase{nullptr, nullptr, nullptr, true}, key(std::forward<KK>(k)), value(std::forward<VV>(v))
        {}
        // Fixes the node's place in the tree; changing it through an iterator would break the
        // search order.
        K key;
        V value;
    };

    template <class NodeT>
    class Iterator {
    public:
        Iterator() = default;
        NodeT& operator*() const { return *static_cast<NodeT*>(m_node); }
        NodeT* operator->() const { return static_cast<NodeT*>(m_node); }
        Iterator& operator++()
        {
            m_node = Next(m_node, m_header);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        Iterator& operator--()
        {
            m_node = Previous(m_node, m_header);
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator old = *this;
            --*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }
        operator Iterator<const NodeT>() const { return Iterator<const NodeT>(m_node, m_header); }

    private:
        friend class OrderedMap;
        template <class>
        friend class Iterator;
        Iterator(NodeBase* node, NodeBase* header) : m_node(node), m_header(header) {}
        NodeBase* m_node = nullptr;
        NodeBase* m_header = nullptr;
    };
    using iterator = Iterator<Node>;
    using const_iterator = Iterator<const Node>;

    // With firstBlockNodes 0 the pool takes no memory until the first insertion.
    explicit OrderedMap(size_t firstBlockNodes = BlockPool<Node>::kFirstBlockNodes, Compare compare = Compare())
        : m_pool(firstBlockNodes), m_compare(std::move(compare))
    {
        ResetHeader();
    }
    // The pool frees its blocks without running node destructors, so the nodes are destroyed here
    // while the pool still exists.
    ~OrderedMap() { Clear(); }
    // The root's parent link and the iterators hold the address of this map's own header, so a
    // memberwise copy would point into the source.
    OrderedMap(const OrderedMap&) = delete;
    OrderedMap& operator=(const OrderedMap&) = delete;

    size_t Size() const noexcept { return m_count; }
    bool Empty() const noexcept { return m_count == 0; }

    iterator begin() noexcept { return iterator(m_header.left, &m_header); }
    iterator end() noexcept { return iterator(&m_header, &m_header); }
    const_iterator begin() const noexcept { return const_iterator(m_header.left, Header()); }
    const_iterator end() const noexcept { return const_iterator(Header(), Header()); }

    iterator Find(const K& key) { return iterator(FindNode(key), &m_header); }
    const_iterator Find(const K& key) const { return const_iterator(FindNode(key), Header()); }

    // A key already present is not inserted again; the bool tells whether a
    // node was made.
    template <class VV = V>
    std::pair<iterator, bool> Insert(const K& key, VV&& value = VV())
    {
        // Ends as the node to hang the new leaf under; in an empty tree it stays the header, which
        // Link treats as the root case.
        NodeBase* parent = Header();
        NodeBase* x = m_header.parent;
        bool goLeft = true;
        while (x) {
            parent = x;
            const K& k = static_cast<Node*>(x)->key;
            if (m_compare(key, k)) {
                goLeft = true;
                x = x->left;
            } else if (m_compare(k, key)) {
                goLeft = false;
                x = x->right;
            } else {
                // The stored value stays as it was and the passed one is not moved from.
                return {iterator(x, &m_header), false};
            }
        }
        void* memory = m_pool.Allocate();
        Node* node;
        // The tree is not touched until the node is fully built, so a throwing constructor only
        // has to give the storage back.
        try {
            node = new (memory) Node(key, std::forward<VV>(value));
        } catch (...) {
            m_pool.Free(memory);
            throw;
        }
        Link(node, parent, goLeft);
        return {iterator(node, &m_header), true};
    }
    // A missing key gets a value-initialised V. The default V is built even when the key exists.
    V& operator[](const K& key) { return Insert(key).first->value; }

    // The position must be an entry of this map, not end(): the header is no pooled node.
    void Erase(iterator position)
    {
        NodeBase* node = position.m_node;
        Unlink(node);
        DestroyNode(node);
    }
    size_t Erase(const K& key)
    {
        NodeBase* node = FindNode(key);
        if (node == Header()) return 0;
        Unlink(node);
        DestroyNode(node);
        return 1;
    }
    void Clear() noexcept
    {
        DestroySubtree(m_header.parent);
        ResetHeader();
    }

    const BlockPool<Node>& Pool() const noexcept { return m_pool; }

private:
    NodeBase* Header() const noexcept { return const_cast<NodeBase*>(&m_header); }

    // With both ends pointing at the header itself, begin() equals end() in an empty map.
    void ResetHeader() noexcept
    {
        m_header.parent = nullptr;
        m_header.left = &m_header;
        m_header.right = &m_header;
        m_header.red = true;
        m_count = 0;
    }

    static NodeBase* Minimum(NodeBase* x)
    {
        while (x->left) x = x->left;
        return x;
    }
    static NodeBase* Maximum(NodeBase* x)
    {
        while (x->right) x = x->right;
        return x;
    }
    // Goes to the smallest key on the right, or else climbs until it leaves a left subtree. With 2
    // above 1 and 3, 1 leads to 2, while 3 climbs past 2 to the header, which is end(). Stepping
    // on from end() wraps to the first entry.
    static NodeBase* Next(NodeBase* x, NodeBase* header)
    {
        if (x == header) return header->left;
        if (x->right) return Minimum(x->right);
        NodeBase* p = x->parent;
        // The header test must come first: when the root is the largest key, the header's right
        // link also points at it and the climb would go on past the end.
        while (p != header && x == p->right) {
            x = p;
            p = p->parent;
        }
        return p;
    }
    static NodeBase* Previous(NodeBase* x, NodeBase* header)
    {
        // Lets --end() reach the largest key.
        if (x == header) return header->right;
        if (x->left) return Maximum(x->left);
        NodeBase* p = x->parent;
        while (p != header && x == p->left) {
            x = p;
            p = p->parent;
        }
        return p;
    }

    NodeBase* FindNode(const K& key) const
    {
        NodeBase* x = m_header.parent;
        while (x) {
            const K& k = static_cast<Node*>(x)->key;
            // Equality is never tested: two keys are the same when neither orders before the
            // other, so the comparator must be a strict weak ordering.
            if (m_compare(key, k))
                x = x->left;
            else if (m_compare(k, key))
                x = x->right;
            else
                return x;
        }
        return Header();
    }

    void DestroyNode(NodeBase* node) noexcept
    {
        static_cast<Node*>(node)->~Node();
        m_pool.Free(node);
        --m_count;
    }
    // Recurses to the right and loops to the left, so the depth stays within the tree height. The
    // count is left alone; Clear resets it afterwards.
    void DestroySubtree(NodeBase* x) noexcept
    {
        while (x) {
            DestroySubtree(x->right);
            NodeBase* left = x->left;
            static_cast<Node*>(x)->~Node();
            m_pool.Free(x);
            x = left;
        }
    }

    // The mirror-image cases of rotation and rebalancing are written once, with
    // Near and Far naming the two child links: <left, right> is one side,
    // <right, left> the other.
    using Side = NodeBase* NodeBase::*;
    static constexpr Side kLeft = &NodeBase::left;
    static constexpr Side kRight = &NodeBase::right;

    // x goes down on its Near side and its Far child takes its place
    // (<left, right> is the left rotation).
    template <Side Near, Side Far>
    void Rotate(NodeBase* x)
    {
        NodeBase* y = x->*Far;
        x->*Far = y->*Near;
        if (y->*Near) (y->*Near)->parent = x;
        y->parent = x->parent;
        // The root is tested first because its parent is the header, whose left and right are the
        // ends of the order, not child links.
        if (x == m_header.parent)
            m_header.parent = y;
        else if (x == x->parent->*Near)
            x->parent->*Near = y;
        else
            x->parent->*Far = y;
        y->*Near = x;
        x->parent = y;
    }

    // One step of the repair after an insertion, for a red x whose red parent
    // is the Near child of its own parent; returns the node to go on with.
    template <Side Near, Side Far>
    NodeBase* RepairRedParent(NodeBase* x)
    {
        NodeBase* xp = x->parent;
        NodeBase* xpp = xp->parent;
        NodeBase* uncle = xpp->*Far;
        // A red uncle allows recolouring alone: the grandparent turns red and may now clash with
        // its own parent, so the repair continues there.
        if (uncle && uncle->red) {
            xp->red = false;
            uncle->red = false;
            xpp->red = true;
            return xpp;
        }
        // An inner grandchild is first turned into an outer one. Inserting 1, 3, 2 rotates 3 below
        // 2; the final rotation then puts 2 above 1 and 3, just as for 1, 2, 3.
        if (x == xp->*Far) {
            x = xp;
            Rotate<Near, Far>(x);
            xp = x->parent;
        }
        xp->red = false;
        xpp->red = true;
        Rotate<Far, Near>(xpp);
        return x;
    }

    // One step of the repair after an erasure, for a doubly black x that is
    // the Near child of xParent; true when the tree is balanced again.
    template <Side Near, Side Far>
    bool RepairDoubleBlack(NodeBase*& x, NodeBase*& xParent)
    {
        // The sibling is never null: x's side is one black node short, so the other side must hold
        // at least one.
        NodeBase* w = xParent->*Far;
        // A red sibling is rotated above the parent, which gives x a black sibling for the cases
        // below.
        if (w->red) {
            w->red = false;
            xParent->red = true;
            Rotate<Near, Far>(xParent);
            w = xParent->*Far;
        }
        if (IsBlack(w->*Near) && IsBlack(w->*Far)) {
            // Takes one black node from the sibling's side too, which moves the shortage up to the
            // parent.
            w->red = true;
            x = xParent;
            xParent = xParent->parent;
            return false;
        }
        if (IsBlack(w->*Far)) {
            (w->*Near)->red = false;
            w->red = true;
            Rotate<Far, Near>(w);
            w = xParent->*Far;
        }
        // The sibling takes over the parent's place and colour. Erasing 1 from black 2 over black
        // 1 and 3, with red 4 under 3, leaves 3 above 2 and 4, all black.
        w->red = xParent->red;
        xParent->red = false;
        if (w->*Far) (w->*Far)->red = false;
        Rotate<Near, Far>(xParent);
        return true;
    }

    void Link(NodeBase* x, NodeBase* parent, bool asLeft)
    {
        x->parent = parent;
        x->left = x->right = nullptr;
        x->red = true;
        if (parent == &m_header) {
            m_header.parent = x;
            m_header.left = x;
            m_header.right = x;
        } else if (asLeft) {
            parent->left = x;
            if (parent == m_header.left) m_header.left = x;
        } else {
            parent->right = x;
            if (parent == m_header.right) m_header.right = x;
        }
        ++m_count;
        // The header is red, so the root must be ruled out before looking at the parent's colour.
        // A red parent is never the root, hence a real grandparent exists.
        while (x != m_header.parent && x->parent->red) {
            if (x->parent == x->parent->parent->left)
                x = RepairRedParent<kLeft, kRight>(x);
            else
                x = RepairRedParent<kRight, kLeft>(x);
        }
        m_header.parent->red = false;
    }

    static bool IsBlack(const NodeBase* x) { return !x || !x->red; }

    void Unlink(NodeBase* z)
    {
        // A reference, so it follows the root when the repair rotations change it.
        NodeBase*& root = m_header.parent;
        NodeBase* y = z;
        NodeBase* x;
        // Tracked separately because x may be null and then has no parent link to read.
        NodeBase* xParent;
        if (!y->left)
            x = y->right;
        else if (!y->right)
            x = y->left;
        else {
            y = Minimum(y->right);
            x = y->right;
        }
        if (y != z) {
            // z has two children: its successor y takes its place.
            z->left->parent = y;
            // Relinking y instead of moving its contents into z keeps iterators to y valid. The
            // ends need no update, since a node with two children is neither smallest nor largest.
            y->left = z->left;
            if (y != z->right) {
                xParent = y->parent;
                if (x) x->parent = y->parent;
                y->parent->left = x;
                y->right = z->right;
                z->right->parent = y;
            } else {
                xParent = y;
            }
            if (root == z)
                root = y;
            else if (z->parent->left == z)
                z->parent->left = y;
            else
                z->parent->right = y;
            y->parent = z->parent;
            // From here z carries the colour that really left the tree, which the test below
            // relies on.
            std::swap(y->red, z->red);
        } else {
            xParent = y->parent;
            if (x) x->parent = y->parent;
            if (root == z)
                root = x;
            else if (z->parent->left == z)
                z->parent->left = x;
            else
                z->parent->right = x;
            // The smallest node has no left child, so the next one is in its right subtree or is
            // its parent. For the last entry that parent is the header.
            if (m_header.left == z) m_header.left = z->right ? Minimum(x) : z->parent;
            if (m_header.right == z) m_header.right = z->left ? Maximum(x) : z->parent;
        }
        // Losing a red node changes no black count, so only a black one needs repair.
        if (!z->red) {
            while (x != root && IsBlack(x)) {
                // Comparing works even for a null x, because its sibling is not null.
                const bool balanced = x == xParent->left ? RepairDoubleBlack<kLeft, kRight>(x, xParent)
                                                         : RepairDoubleBlack<kRight, kLeft>(x, xParent);
                if (balanced) break;
            }
            // A red x absorbs the missing black by turning black.
            if (x) x->red = false;
        }
        if (!root) ResetHeaderLinksOnly();
    }
    void ResetHeaderLinksOnly() noexcept
    {
        m_header.left = &m_header;
        m_header.right = &m_header;
    }

    NodeBase m_header;
    size_t m_count = 0;
    BlockPool<Node> m_pool;
    // Called from const lookups, so its call operator must be const.
    Compare m_compare;
};

} // namespace util
