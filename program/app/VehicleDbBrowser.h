#pragma once
// What the vehicle database dialog does, without its window: the database
// files of the folder, the manufacturers and vehicles of the chosen one
// narrowed by kind, year, search words or type key, the record as text and
// its preview picture, and loading the record into a vehicle slot. The
// dialog shows these lists and passes the user's choices in.
#include "program/app/VehicleDbTables.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The key stored with a loaded vehicle for its source database: "DB_TESKER"
// .. "DB_KBA" for the kinds 1 to 8, "-" for any other.
std::wstring GetDBaseTypeKey(int kind);
// 5 for "KZV 2013", 8 for "KBA 2013" (letter case aside), else the detected kind.
int GetDBaseType(const std::wstring& label, int detectedKind);

// The words of a query text: blanks end words outside double quotes, the
// quotes are dropped, two blanks give an empty word; a last empty word is left out.
std::vector<std::wstring> SplitQueryWords(const std::wstring& text);
// The year a query's first word names (n <= 50: 2000 + n, other n up to 1900:
// 1900 + n), when it lies in 1950 .. 2049; otherwise the combo's year.
int QueryYear(const std::vector<std::wstring>& words, int comboYear);

// Texts of the dialog.
enum : uint32_t {
    kStrAllKinds = 520, // 520 .. 525 the kinds; 520 also all years
    kStrNoVehicleSelected = 1157,
    kStrBadVehicleNumber = 1159,
    kStrReplaceVehicleAsk = 1165,
    kStrImportVehicle = 40759,
};

class VehicleDbBrowser {
public:
    struct Row {
        std::wstring name, power, dates;
        int64_t data = 0; // Kennummer, the Japanese NO, or the row number
    };

    // Vehicle number and driver of the next free slot.
    VehicleDbBrowser();
    ~VehicleDbBrowser();
    VehicleDbBrowser(const VehicleDbBrowser&) = delete;
    VehicleDbBrowser& operator=(const VehicleDbBrowser&) = delete;

    // Fills the database, kind and year lists from the remembered database
    // and the clock's year, then the manufacturers and vehicles.
    void Start();
    void ChooseDatabase(int index);
    void ChooseKind(int index);
    void ChooseManufacturer(int index);
    void ChooseYear(int index);
    void QueryChanged(); // the query edit lost the focus
    void TypeKeyQuery();
    void SelectVehicle(int row);
    // The number typed into the edit: the driver goes to the slot shown so
    // far, the number is held to the slots that can be loaded.
    void VehicleNumberChanged(int number);

    enum LoadResult { kLoaded, kNoSelection, kBadNumber, kDeclined };
    LoadResult LoadVehicle(void* owner);
    // The window goes: files closed, the values window given back.
    void Finish();

    bool IsKzv() const; // "KZV 2013" or "KBA 2013"
    bool IsKba() const;
    // The preview picture of the selected car row; empty for none.
    std::filesystem::path PreviewPicture() const { return m_preview; }
    const std::wstring& RecordText() const { return m_recordText; }

    // The lists the dialog shows.
    std::vector<std::wstring> databases;
    int databaseIndex = -1;
    std::vector<std::wstring> kinds;
    std::vector<int> years; // item data; 0 the all-years entry
    std::vector<std::wstring> manufacturers;
    std::vector<Row> rows;

    // The dialog's values, exchanged with its controls.
    int fixedSlot = 0;
    std::wstring label;
    std::wstring folder; // with a trailing separator
    int vehicleNumber = 1;
    std::wstring driver;
    int selectedRow = -1;
    int manufacturerIndex = -1;
    std::wstring currentText;
    int kindIndex = 0;
    int yearIndex = 0;
    std::wstring query;
    std::wstring keyParts[3] = {L"XXXXX", L"0035", L"433"};
    int detectedKind = -1;

    CDaoKZVDBase& Table() { return m_table; }

private:
    void UpdateDatabaseLabel();
    void RefreshManufacturers();
    void InitKzvManufacturers();
    void ListVehicles();
    void ShowRecordText();
    void ShowPreviewPicture();
    void SetKindFilter();
    void Requery();
    std::wstring ManufacturerText() const;
    void NextFreeSlot();
    std::filesystem::path FileOf(const std::wstring& entry) const;

    CDaoKZVDBase m_table;
    std::wstring m_tablePath;
    std::wstring m_keyFilter;
    std::wstring m_keyParam;
    std::wstring m_pictureName;
    std::wstring m_recordText;
    std::filesystem::path m_preview;
};
