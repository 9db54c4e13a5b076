#pragma once
// The data exchange of the vehicle sheet's pages without their windows: each
// page's bound variables, set up with the ranges, formats and display factors
// of its controls, and the two steps around the exchange that move them
// between the page vehicle's record and the bindings. The page windows
// register these bindings in their control lists.
#include "program/model/vehicledata/VehicleSheetData.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/DDXSpin.h"

#include <memory>
#include <vector>

using Tavlin::DDXControl;

class GeometryBindings {
public:
    explicit GeometryBindings(VehicleSheetData& data);
    // The record into the bindings: the name cut to 40 characters, an
    // occupant's height shown as 0, the axle-count minimum by type.
    void Pre(int v);
    void Post(int v);
    std::vector<DDXControl*> Controls();

    VehicleSheetData& data;
    Tavlin::DDXCBIndex type{1352, DDXControl::Immediate};
    Tavlin::DDXInt axles{1248, DDXControl::OnKillFocus};
    Tavlin::DDXString name{1351, DDXControl::Manual};
    Tavlin::DDXString driver{1353, DDXControl::Manual};
    Tavlin::DDXDouble length{1249, DDXControl::OnKillFocus};
    Tavlin::DDXDouble width{1250, DDXControl::OnKillFocus};
    Tavlin::DDXDouble height{1251, DDXControl::OnKillFocus};
    Tavlin::DDXDouble overhang{1254, DDXControl::Manual};
    Tavlin::DDXDouble track1{1255, DDXControl::Manual};
    Tavlin::DDXDouble track2{1256, DDXControl::Manual};
    Tavlin::DDXDouble track3{1257, DDXControl::Manual};
    Tavlin::DDXDouble track4{1281, DDXControl::Manual};
    Tavlin::DDXDouble track5{1283, DDXControl::Manual};
    Tavlin::DDXDouble wheelbase1{1252, DDXControl::OnKillFocus};
    Tavlin::DDXDouble wheelbase2{1253, DDXControl::Manual};
    Tavlin::DDXDouble wheelbase3{1285, DDXControl::Manual};
    Tavlin::DDXDouble wheelbase4{1287, DDXControl::Manual};
    Tavlin::DDXDouble mass{1258, DDXControl::OnKillFocus};
    Tavlin::DDXDouble cogDistance{1259, DDXControl::OnKillFocus};
    Tavlin::DDXDouble cogHeight{1260, DDXControl::OnKillFocus};
    Tavlin::DDXDouble inertiaRoll{1262, DDXControl::Manual};
    Tavlin::DDXDouble inertiaPitch{1263, DDXControl::Manual};
    Tavlin::DDXDouble inertiaYaw{1261, DDXControl::Manual};
    Tavlin::DDXCheck abs{1266, DDXControl::Immediate};
    Tavlin::DDXDouble absTime{1264, DDXControl::Manual};
    Tavlin::DDXDouble steeringRatio{1265, DDXControl::Manual};

private:
    Tavlin::DDXDouble* Tracks(int i);
    Tavlin::DDXDouble* Wheelbases(int i);
};

class CouplingBindings {
public:
    explicit CouplingBindings(VehicleSheetData& data);
    // Nothing moves while no trailer is chosen; the edits then show no text.
    void Pre();
    void Post();
    std::vector<DDXControl*> Controls();
    // The edits show an empty text while no trailer is chosen; their other
    // settings stay as they are.
    void ShowBlank(bool blank);

    VehicleSheetData& data;
    int trailer = -1; // the chosen trailer, -1 none
    int kind = 0;     // the joint-stiffness kind shown, 0..2
    Tavlin::DDXRadio trailerType{1241, 1244, DDXControl::Immediate};
    Tavlin::DDXDouble maxForce{1248, DDXControl::Manual};
    Tavlin::DDXDouble drawbar{1251, DDXControl::Manual};
    Tavlin::DDXDouble hitchOverhang{1245, DDXControl::Manual};
    Tavlin::DDXDouble hitchHeight{1246, DDXControl::Manual};
    Tavlin::DDXDouble lateralTowing{1249, DDXControl::Manual};
    Tavlin::DDXDouble lateralTrailer{1250, DDXControl::Manual};
    Tavlin::DDXDouble phi0{5002, DDXControl::Manual};
    Tavlin::DDXDouble phiMin{5003, DDXControl::Manual};
    Tavlin::DDXDouble stiffness{5004, DDXControl::Manual};
    Tavlin::DDXDouble friction{5015, DDXControl::Manual};

    // True when the last Post changed the trailer's type on the geometry page.
    bool typeChanged = false;

private:
    std::vector<Tavlin::DDXEdit*> Edits();
};

class SuspensionBindings {
public:
    explicit SuspensionBindings(VehicleSheetData& data);
    void Pre(int v);
    void Post(int v);
    std::vector<DDXControl*> Controls();

    VehicleSheetData& data;
    Tavlin::DDXRadio cls{1234, 1236, DDXControl::Immediate};
    Tavlin::DDXCheck stabiliser{1649, DDXControl::Manual};
    Tavlin::DDXDouble travel{1069, DDXControl::Manual};
    // Axles 1..5: springs left and right, dampers left and right, roll stiffness.
    std::vector<std::unique_ptr<Tavlin::DDXDouble>> springLeft, springRight, dampLeft, dampRight, roll;
};

class LoadBindings {
public:
    explicit LoadBindings(VehicleSheetData& data);
    void Pre(int v);
    void Post(int v);
    std::vector<DDXControl*> Controls();

    VehicleSheetData& data;
    Tavlin::DDXDouble front{1237, DDXControl::Manual};
    Tavlin::DDXDouble rear{1238, DDXControl::Manual};
    Tavlin::DDXDouble roof{1239, DDXControl::Manual};
    Tavlin::DDXDouble boot{1240, DDXControl::Manual};
};

class BrakeDistBindings {
public:
    explicit BrakeDistBindings(VehicleSheetData& data);
    void Pre(int v);
    void Post(int v);
    std::vector<DDXControl*> Controls();
    // The record field of a spin edit or its up-down control; null for others.
    double* Field(int v, int id);

    VehicleSheetData& data;
    Tavlin::DDXDoubleSpin phi{1800, 1801, DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin z1{1802, 1803, DDXControl::OnKillFocus};
    Tavlin::DDXDoubleSpin m{1804, 1805, DDXControl::OnKillFocus};
};

class ShapeBindings {
public:
    explicit ShapeBindings(VehicleSheetData& data);
    void Pre(int v);
    void Post(int v);
    std::vector<DDXControl*> Controls();

    VehicleSheetData& data;
    Tavlin::DDXCBIndex type{1135, DDXControl::Immediate};
    std::vector<std::unique_ptr<Tavlin::DDXDouble>> lengths; // a..g
    std::vector<std::unique_ptr<Tavlin::DDXDouble>> heights; // 1..8
};

class ImpactBindings {
public:
    explicit ImpactBindings(VehicleSheetData& data);
    void Pre(int v);
    void Post(int v);
    std::vector<DDXControl*> Controls();
    // The flag binding of a fix check box; null for other ids.
    int FlagIndex(int id) const;

    VehicleSheetData& data;
    // In the record's order: contact plane, k-factor, friction, inclination, height.
    Tavlin::DDXCheck fixed[5] = {{1624, DDXControl::Immediate},
                                 {1626, DDXControl::Immediate},
                                 {1627, DDXControl::Immediate},
                                 {1632, DDXControl::Immediate},
                                 {1630, DDXControl::Immediate}};
    Tavlin::DDXDouble planeAngle{1625, DDXControl::Manual};
    Tavlin::DDXDouble kFactor{1628, DDXControl::Manual};
    Tavlin::DDXDouble contactFriction{1629, DDXControl::Manual};
    Tavlin::DDXDouble inclination{1633, DDXControl::Manual};
    Tavlin::DDXDouble poiHeight{1631, DDXControl::Manual};
    Tavlin::DDXRadio cls{1237, 1239, DDXControl::Immediate};
    Tavlin::DDXDouble friction{1352, DDXControl::Manual};
    Tavlin::DDXDouble restitution{1067, DDXControl::Manual};
    Tavlin::DDXDouble deflection{1068, DDXControl::OnKillFocus};
    Tavlin::DDXDouble stiffness{1070, DDXControl::OnKillFocus};
};

class StabCtrlBindings {
public:
    // radps2Unit: the user's angular-velocity unit per rad/s.
    StabCtrlBindings(VehicleSheetData& data, double radps2Unit);
    void Pre(int v);
    void Post(int v);
    std::vector<DDXControl*> Controls();

    VehicleSheetData& data;
    Tavlin::DDXCheck on{1648, DDXControl::Immediate};
    Tavlin::DDXDouble cycle{1646, DDXControl::Manual};
    Tavlin::DDXDouble threshold{1647, DDXControl::Manual};
    Tavlin::DDXDouble gain{1649, DDXControl::Manual};
};
