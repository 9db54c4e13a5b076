/*
 * Carries rows of the vehicle databases into a vehicle slot. The passenger-car row is copied
 * member by member into a plain record, the Japanese row is queried by its NO and handed on as
 * pairs of column name and value, and the other kinds go straight to their own readers. During
 * static initialisation it also registers the function through which the model gets DXF drawings
 * read.
 */
#include "program/app/VehicleDbLoad.h"

#include "program/app/VehicleDbTables.h"
#include "program/project/FileIO.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/DbfVehicleFiles.h"
#include "program/model/vehicledata/VehicleDbRecords.h"

#include <cwchar>
#include <utility>
#include <vector>

namespace {

// The model has no drawing files: the vehicle database's drawings are read here.
const bool g_drawingReaderSet = [] {
    // A side view goes into the editable outline drawing, any other view into drawing 0 as the
    // body; the result of DxfFileIO is passed back.
    SetVehicleDrawingReader([](CCar& car, const std::wstring& path, int vehicle, bool sideView) {
        if (sideView)
            return DxfFileIO(kDxfRead, &car.m_DxfTime.EditOutlineDrawing(), path, kVehicle3DDrawing, vehicle, false);
        return DxfFileIO(kDxfRead, car.m_DxfTime.GetDrawing(0), path, kVehicleBodyDrawing, vehicle, true);
    });
    // The value only gives the lambda something to initialise, so that the registration runs once
    // at load.
    return true;
}();

} // namespace

void ApplyKZVRecord(const CDaoKZVDBase& t, int slot)
{
    // Nothing here opens or steps the table, so it must already stand on the wanted row.
    KzvRecord r;
    r.manufacturer = t.m_Hersteller;
    r.tradeName = t.m_VerkBez;
    r.type = t.m_Typ;
    r.drive = t.m_Antriebsart;
    r.width = t.m_Breite;
    r.track = t.m_Spurweite;
    r.wheelbase = t.m_Radstand;
    r.tyreSize = t.m_ReifenDim;
    r.gears = t.m_GetrGaenge;
    r.finalDrive = t.m_GetrUeP;
    r.gearRatios = t.m_GetrUeS;
    r.torqueCurve = t.m_MVerlauf;
    r.maxSpeed = t.m_Vmax;
    r.planDrawings = t.m_Dxf2DNormal;
    r.sideDrawings = t.m_Dxf2DSeite;
    r.model3D = t.m_Dxf3D;
    r.sideViewPicture = t.m_Seitenansicht;
    r.emptyMass = t.m_LGewicht;
    r.length = t.m_Laenge;
    r.height = t.m_Hoehe;
    r.frontOverhang = t.m_UeberhangV;
    r.cogDistance = t.m_L_S_VA;
    r.axles = t.m_AnzAchs;
    r.powerKW = t.m_LeistungKW;
    r.ratedRpm = t.m_NKWmax;
    r.maxRpm = t.m_Nmax;
    r.kind = t.m_FahrzeugArt_ID;
    ApplyKzvValues(r, slot);
}

void ReadJapanRecord(void* owner, const std::wstring& text, int slot, int recordNumber, int quiet)
{
    // Stays empty when the table does not open or no row has the number; ApplyJapanColumns is
    // called in either case.
    std::vector<std::pair<std::wstring, std::wstring>> columns;
    {
        CDaoGenDBase table;
        table.m_strSort = L"MANUFACTURER, NAME ASC";
        if (table.Open(nullptr)) {
            wchar_t sql[96];
            std::swprintf(sql, 96, L"SELECT * FROM [KZVJapan2000] WHERE NO = %d", recordNumber);
            bool first = true;
            ForEachRow(table, sql, [&] {
                // Only the first row fills the list: for a second row with the same NO the loop
                // condition fails at once, so the columns are not appended again.
                for (int c = 0; first && c < table.GetColumnCount(); ++c)
                    columns.emplace_back(table.GetFieldName(c), table.GetFieldValue(c));
                first = false;
            });
        }
        table.Close();
    }
    ApplyJapanColumns(owner, columns, text, slot, quiet);
}

void ReadRecordByKind(int kind, void* owner, const std::wstring& text, int slot, int recordNumber, int quiet)
{
    switch (kind) {
    case kDbKindSelvan: ReadSelvanRecord(owner, text, slot, quiet); break;
    case kDbKindAdac: ReadAdacRecord(owner, text, slot, quiet); break;
    case kDbKindJapan: ReadJapanRecord(owner, text, slot, recordNumber, quiet); break;
    default: ReadDbfRecord(owner, text, slot, quiet); break;
    }
}
