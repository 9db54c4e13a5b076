#!/usr/bin/python3
"""Writes the DXF fixtures of the reader's tests with Debian's python3-ezdxf.

Run from this folder: /usr/bin/python3 make_fixtures.py
"""
import ezdxf


def fill(doc, with_mtext):
    off = doc.layers.add("OFF3", color=3)
    off.off()  # stored as colour -3
    for name in ("CLOSED", "OPEN", "NESTED", "NOTE"):
        doc.layers.add(name)

    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (1, 0))
    outer = doc.blocks.new("OUTER")
    outer.add_line((0, 0), (0, 2))
    outer.add_blockref("INNER", (5, 0))

    msp = doc.modelspace()
    msp.add_blockref("OUTER", (10, 20), dxfattribs={"layer": "NESTED"})
    for layer, closed in (("CLOSED", True), ("OPEN", False)):
        mesh = msp.add_polymesh(size=(3, 4), dxfattribs={"layer": layer})
        for i in range(3):
            for j in range(4):
                mesh.set_mesh_vertex((i, j), (i, j, (i + j) % 2))
        mesh.close(closed, closed)
    if with_mtext:
        # The writer leaves out a factor of 1 as the default; 1.5 is written.
        for x, factor in ((1, 1), (30, 1.5)):
            msp.add_mtext("first\\Psecond", dxfattribs={
                "layer": "NOTE", "insert": (x, 2), "char_height": 2, "line_spacing_factor": factor})


for version, name in (("R12", "checks_r12.dxf"), ("R2000", "checks_r2000.dxf")):
    doc = ezdxf.new(version)
    fill(doc, version != "R12")
    doc.saveas(name)
