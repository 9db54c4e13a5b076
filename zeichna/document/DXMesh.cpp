/*
 * Stores a mesh's tree of colours in an archive and reads it back, each item as a colour count,
 * the colours, a child count and the children in the same layout; writing and reading must keep
 * this order.
 */
#include "zeichna/document/DXMesh.h"

#include "platform/fw/Archive.h"

namespace Zeichna {

namespace {

constexpr int kMaxColorDepth = 256;

void ReadColorItemAt(fw::CArchive& ar, CDXMesh::ColorItem& item, int depth)
{
    // The root has depth 0. The limit keeps damaged data from nesting so deep that the recursion
    // exhausts the stack.
    if (depth > kMaxColorDepth) ar.Fail(fw::ArchiveException::genericException);
    item.colors.clear();
    item.children.clear();
    uint32_t colors = 0;
    ar >> colors;
    // Checked before the resize, so a damaged count cannot demand huge memory: 40 bytes left allow
    // at most 10 colours.
    if (colors > ar.BytesRemaining() / 4) ar.Fail(fw::ArchiveException::endOfFile);
    item.colors.resize(colors);
    for (uint32_t& c : item.colors) ar >> c;
    uint32_t children = 0;
    ar >> children;
    // Every child holds at least its two counts.
    if (children > ar.BytesRemaining() / 8) ar.Fail(fw::ArchiveException::endOfFile);
    item.children.resize(children);
    for (CDXMesh::ColorItem& child : item.children) ReadColorItemAt(ar, child, depth + 1);
}

} // namespace

void WriteColorItem(fw::CArchive& ar, const CDXMesh::ColorItem& item)
{
    ar << static_cast<uint32_t>(item.colors.size());
    for (uint32_t c : item.colors) ar << c;
    ar << static_cast<uint32_t>(item.children.size());
    for (const CDXMesh::ColorItem& child : item.children) WriteColorItem(ar, child);
}

void ReadColorItem(fw::CArchive& ar, CDXMesh::ColorItem& item)
{
    ReadColorItemAt(ar, item, 0);
}

} // namespace Zeichna
