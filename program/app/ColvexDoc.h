#pragma once
// The program's one document and its automation face. The model lives in the
// program-wide objects; the document keeps its path, its title, the modified
// flag and the few values automation clients leave with it, and is never
// serialised (the project file dispatcher opens and saves projects). It lives
// as long as the program: a new or opened project reuses it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCar;
class SlopePolygon;

// A client's array of numbers; `valid` is false when what it sent could not
// be read as one (the methods then show "Failed to access array data").
struct DocArray {
    bool valid = false;
    std::vector<double> values;

    // Holds at least n numbers; otherwise shows "Failed to access array data".
    bool Holds(int64_t n) const;
};

class CColvexDoc {
public:
    CColvexDoc();

    const std::wstring& GetPathName() const { return m_strPathName; }
    void SetPathName(const std::wstring& path) { m_strPathName = path; }
    const std::wstring& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::wstring& title) { m_strTitle = title; }
    // Read and written without further effect: no title update, no notification.
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    // Set through the name/value table's "BUSY" entry only.
    void SetBusy(int busy) { m_nBusy = busy; }
    int GetBusy() const { return m_nBusy; }
    // A new project in the same document: path, title and modified flag are
    // cleared; the model is reset by the File New command, not here.
    bool OnNewDocument();
    // Projects are read and written by the project file dispatcher.
    void Serialize() {}

    // Automation properties.
    std::string strTest;
    std::string strRequestVal;
    double m_dTargetPos[3] = {0.0, 0.0, 0.0};

    // --- Automation methods: windows, commands, values --------------------
    void ShowWindow();
    bool Execute(const std::string& command);
    bool Request(const std::string& what);
    void HideWindow() {}
    double GetPolyFriction(int16_t which);
    void SetPolyFriction(int16_t which, double value);
    int16_t GetNrOfFrictionPolys();
    double EvaluateSolution();
    double EvaluateSolutionFullRotation();
    // Diagnostics: the first record shown in a message box; 1, 2, 3 written.
    void SetParameterArray(int16_t count, int32_t a, int32_t b, int32_t c, double value);
    void SetParameterArray1(int16_t count, int16_t car[3]);
    double GetTime();
    double GetTColl();
    double GetDT();
    void SetDriverModel(int16_t model);
    int16_t GetDriverModel();
    void GetPIDValues(double& p, double& i, double& d);
    void SetPIDValues(double p, double i, double d);
    double GetPIDValues_1(int16_t which);
    double GetPIDValuesCar(int16_t car, int16_t which);
    void SetPIDValuesCar(int16_t car, double p, double i, double d);
    void ReadDxf(const std::string& path);
    void SaveDxf(const std::string& path);
    void SaveProjectAs(const std::string& path);
    void DxfSelectAll();
    void DxfRotateSel(double phiX, double phiY, double phiZ);
    void DeleteAllFrictionPolygons();
    // Outputs left as sent when no 3D window is open.
    void GetCameraParameters(float& posX, float& posY, float& posZ, float& rotX, float& rotY, float& focalLength,
                             int16_t& relMode);
    void CalcCollision();
    bool LoadCarDefinition(int16_t car, const std::string& path);
    bool LoadCarRolloverDefinition(int16_t car, const std::string& path);
    // Fails (AutoError-free: false with the reason) when a file would be replaced
    // or leave the folder; nothing is renamed then.
    bool NumRenameAllFiles(const std::string& folder, const std::string& extension, std::string* error = nullptr);
    void RunOptimizer(double velIncLarge, double velIncSmall);
    void ResetUndo();
    void GotoColl(int16_t which);
    void SetBusy();
    void ModelToUser(int16_t car);
    uint32_t CalculateCRC(const std::string& path);
    void LongLatToUTM(double longitude, double latitude, double& utmX, double& utmY);
    double LongLatToUTM_X(double longitude, double latitude);
    double LongLatToUTM_Y(double longitude, double latitude);
    std::string GetParameterStr(int16_t car, int16_t param);
    int16_t GetNrOfSlopePolys();

    // --- Automation methods: projects and simulation control --------------
    bool OpenDocument(const std::string& path);
    bool OpenDocumentBmp(const std::string& path);
    void Close();
    void FileNew();
    void WriteDataSet(int16_t car);
    void SimForward(int16_t wait);
    void SimForward_1();
    void SimBackward(int16_t wait);
    void SimBackward_1();
    void StartPosNewSim();
    void StartPos();
    void NewSim();
    void CalculateSolution();
    void Simulate(double maxTime);
    void GotoPos(double time);
    int16_t GetObjectsCount();
    bool GetCollidedObjects(int16_t& car1, int16_t& car2);
    int16_t GetCollidedObjects_1(int16_t which);
    bool SetDefaultImpactParameters();
    void SetTargetPos(double x, double y, double z);
    void SetMessageLevel(int32_t level);
    void SetDriverModelCar(int16_t car, int16_t model);

    // --- Parameters by number ---------------------------------------------
    double GetParameterDouble(int16_t car, int16_t param);
    void SetParameterDouble(int16_t car, int16_t param, double value);
    double GetParameterDouble_2(int16_t car, int16_t param, int16_t index);
    void SetParameterDouble_2(int16_t car, int16_t param, int16_t index, double value);
    double GetImpactParameter(int16_t impact, int16_t param);
    // Slope polygon numbers 633-644; 0 and no change for a null polygon or another number.
    double GetSlopePolyParam(SlopePolygon* polygon, int16_t param);
    void SetSlopePolyParam(SlopePolygon* polygon, int16_t param, double value);
    // Turns the vehicle's start velocity (x, y) to the direction, keeping its length.
    void SetUserVelDir(CCar& car, double degrees);

    // --- Vehicle states and parameter arrays ------------------------------
    double GetState(int16_t car, int16_t number);
    void SetState(int16_t car, int16_t number, double value);
    // The four arrays are as long as count (the dispatcher refuses shorter ones).
    void GetParameterArray2(int16_t count, const std::vector<int16_t>& cars, const std::vector<int16_t>& codes,
                            const std::vector<int16_t>& numbers, std::vector<double>& values);
    void SetParameterArray2(int16_t count, const std::vector<int16_t>& cars, const std::vector<int16_t>& codes,
                            const std::vector<int16_t>& numbers, const std::vector<double>& values, int16_t word,
                            const std::string& text, int32_t longWord);
    // The three extra values of the last SetParameterArray2.
    int16_t m_nArrayWord = 0;
    std::string m_strArrayText;
    int32_t m_lArrayLong = 0;

    // --- Manoeuvre phases ---------------------------------------------------
    bool GetSequenceVal(int16_t car, int16_t seq, int16_t index, int16_t* type, double* value);
    double GetSequenceVal_1(int16_t car, int16_t seq, int16_t index);
    int16_t GetSequenceType(int16_t car, int16_t seq);
    void SetSequenceVal(int16_t car, int16_t seq, int16_t index, int16_t type, double value);
    int16_t GetSequenceCount(int16_t car);
    void AddSequence(int16_t car, int16_t index, int16_t seqType);
    void DeleteSequence(int16_t car, int16_t seq);
    double GetSeqBrakingAccIntensity(int16_t car, int16_t seq);
    void SetSeqBrakingAccIntensity(int16_t car, int16_t seq, double acc);

    // --- Path points --------------------------------------------------------
    int16_t GetNrOfPathPoints(int16_t car);
    bool GetPathPoint(int16_t car, int16_t index, float* x, float* y);
    void SetPathPoints(int16_t car, int16_t count, const DocArray& points);
    void DeletePathPoints(int16_t car);
    void MoveFollowPathXY(int16_t car, double dx, double dy);

    // --- Tyre-mark targets of the optimiser ---------------------------------
    void AddOptTireMarkInfo(int16_t car, double x, double y, int16_t wheel, double dir, double weighting,
                            double threshold, double penalty);
    void ChangeOptTireMarkInfo(int16_t car, int16_t index, double x, double y, int16_t wheel, double dir,
                               double weighting, double threshold, double penalty);
    int16_t GetNrOfOptTireMarkInfo(int16_t car);
    void GetOptTireMarkInfo(int16_t car, int16_t index, double& x, double& y, int16_t& wheel, double& dir,
                            double& weighting, double& threshold, double& penalty);
    void DeleteTireMarkInfo(int16_t car, int16_t index);

    // --- Wind forces --------------------------------------------------------
    void ResetWindForceDef(int16_t car);
    void AddWindForceDef(int16_t car, double time, double fx, double fy, double fz, double x, double y, double z);

    // --- Drawing objects, polygons, multibody values, camera, sensor --------
    void AddDxfLine(int16_t scm1, int16_t scm2, float x1, float y1, float x2, float y2, float z1, float z2);
    void AddDxfPoint(int32_t color, float x, float y, float z);
    void AddDxfCircle(int32_t color, float x, float y, float z, float radius);
    bool GetSolidCoordinates(DocArray& corners);
    void AddFrictionPoly(double friction, int16_t count, const DocArray& points);
    double GetMBDefVal(double time, int16_t body, int16_t value);
    void SetMBDefVal(int16_t body, int16_t index, double value);
    void SetCameraParameters(float posX, float posY, float posZ, float rotX, float rotY, float focalLength,
                             int16_t relMode);
    void Set3DSensorCone(int16_t car, float x, float y, float z, float phi, float dist, int32_t rgba, int16_t enabled);

    // --- User dynamics library ----------------------------------------------
    bool LoadDynDLL(const std::string& path);
    bool SetDynDLLParam(int16_t param, int16_t car, double value);
    double GetDynDLLParam(int16_t param, int16_t car);
    bool LoadDynDLLSystemConfig(const std::string& path);
    bool SetDynDLLParamStr(int16_t param, int16_t car, const std::string& text);
    bool GetDynDLLParamStr(int16_t param, int16_t car, std::string& text);

    // --- Traffic environment data -------------------------------------------
    bool ReadDynDataTrafficEnv(const std::string& path);

    // --- Animation frames and pictures --------------------------------------
    // One recording at a time; a new one finishes the one before. Always true.
    bool Open2DAnimFile(const std::string& path, int16_t frameRate);
    // Appends the plan view as the next frame; true when nothing is recorded
    // or the frame went in, false (with the writer's reason) when it did not.
    bool Save2DAnimFrame(std::string* error = nullptr);
    void Close2DAnimFile();
    // Both write beside the picture under ReducedCopyName; a source that cannot
    // be read does nothing. False (with the reason) when a bad width or a
    // failed write leaves a copy unwritten.
    bool MakeSmallPict(const std::string& path, int16_t width, std::string* error = nullptr);
    bool SaveVideoFrame(const std::string& videoPath, const std::string& imagePath, std::string* error = nullptr);
    // "k" before the extension of the file name: /a/b.jpg gives /a/bk.jpg.
    static std::string ReducedCopyName(const std::string& path);

private:
    friend class DocParamsTestAccess;

    // The parameter numbers of the vehicle record (start values, body, wheels,
    // targets, optimiser weights, world positions); false for other numbers.
    bool GetVehicleParam(int car, int param, double& value);
    bool SetVehicleParam(int car, int param, double value);
    // The numbers of the impact, the collision settings, the simulation and
    // screen switches, the driver model and the wind; false for other numbers.
    bool GetSettingParam(int car, int param, double& value);
    bool SetSettingParam(int car, int param, double value);
    // A start value (position, orientation, velocities) of a vehicle in use:
    // it becomes the start of the next run (the stored start is rewritten).
    void SetStartValue(int car, int param, double value);

    std::wstring m_strPathName;
    std::wstring m_strTitle;
    bool m_bModified = false;
    int m_nBusy = 0;
};

// The single-document holder: one document for the program's life.
class CSingleDocHolder {
public:
    // The document, made on first use and cleared for a new project.
    CColvexDoc* OnFileNew();
    // The document takes the path; the file is not read here.
    CColvexDoc* OpenDocumentFile(const std::wstring& path);
    CColvexDoc* GetDocument() const { return m_pDocument.get(); }

private:
    std::unique_ptr<CColvexDoc> m_pDocument;
};
