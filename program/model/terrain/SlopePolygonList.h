#pragma once
// A drawing of slope or friction polygons. The application holds two: the
// slope polygons (plane and soft soil under every wheel) and the friction
// polygons (mu under every wheel). Where polygons overlap, the one earlier
// in the drawing wins. The drawing may hold other entities (the road
// list's traces); every operation here looks at polygons only.
#include "program/model/terrain/SlopePolygon.h"
#include "zeichna/document/DxfDraw.h"

#include <cstddef>
#include <cstdint>

class CRoadParams;

class SlopePolygonList : public Zeichna::CDxfDraw {
public:
    // The tool that draws new polygons into a list (DrawPolyAction.h).
    class DrawPolyAction;

    SlopePolygonList();
    ~SlopePolygonList();
    SlopePolygonList(const SlopePolygonList&) = delete;
    SlopePolygonList& operator=(const SlopePolygonList&) = delete;

    void RemoveAll();
    void UpdateBounds();
    void InvalidatePolygonBounds() { m_bBoundsValid = false; }

    // The first polygon (in drawing order) that holds the point, or null.
    SlopePolygon* FindPolygonAt(double x, double y);
    int GetPolygonCount(bool selectedOnly) const;
    SlopePolygon* GetPolygon(int index, bool selectedOnly) const;

    // A polygon without vertices; the caller adds them with AddPoint.
    SlopePolygon* AddPolygon(double mu, double angleX, double angleY, const Tensa::Vector3d& normal, double d);
    SlopePolygon* AddFlatPolygon(double mu) { return AddPolygon(mu, 0, 0, Tensa::Vector3d(0, 0, 1), 0); }
    SlopePolygon* AddPolygonFromPoints(double mu, const Tensa::Vector3d* points, int count, uint16_t group);
    SlopePolygon* AddRoadTriangle(const Tensa::Vector3d corners[3], uint16_t group, CRoadParams* road);

    // Turns the solids and closed polylines from entity index first on (what
    // an import has just read) into polygons of one new road group and
    // removes those sources; what the drawing held before stays.
    void ImportSolidsAndClosedLines(size_t first);
    // Reads a DXF file into the drawing, then turns what it brought into
    // polygons as above. Throws the reader's exception; the drawing is then
    // unchanged.
    void ImportDxfFile(const wchar_t* path);
    // Moves the sloped friction polygons' planes into the slope list and levels them here.
    void SplitOffSlopes(SlopePolygonList& target);

    void AddTrace(const Tensa::Vector3f corners[4], uint16_t group);
    bool GetTrace(int index, Tensa::Vector3f corners[4], uint16_t& group) const;
    // Links the road's three surfaces of polygons to it.
    void AttachRoad(CRoadParams* road);

private:
    void Append(SlopePolygon* polygon);

    // Bounding rectangle of all polygons: x min, y min, x max, y max.
    double m_dBounds[4];
    bool m_bBoundsValid = false;
};

// The application's two polygon lists; TerrainLists installs them.
#define g_SlopePolygons (TerrainLists::Current().m_SlopePolygons)
#define g_FrictionPolygons (TerrainLists::Current().m_FrictionPolygons)

// The road list and the two polygon lists of the application, which holds
// one; a test makes its own. Current() is the newest living one, else a
// set made on first use that lasts the program.
class TerrainLists {
public:
    TerrainLists();
    ~TerrainLists();
    TerrainLists(const TerrainLists&) = delete;
    TerrainLists& operator=(const TerrainLists&) = delete;

    static TerrainLists& Current();

    // For a new or opened project.
    void RemoveAll();

    SlopePolygonList m_SlopePolygons;
    SlopePolygonList m_FrictionPolygons;

private:
    TerrainLists* m_pPrevious;
};
