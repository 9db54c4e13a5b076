#pragma once
// The value report without its window: the sections that read the model and
// format its values as lines, and the one way their text leaves, a group of
// lines that share tab stops and boldness. The values window puts its text
// control behind the sink; tests record the groups.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "program/project/diagrams/RichText.h"

struct CDataSet;

// Where the report's paragraph groups go.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    // stops are tab positions in tab units; text has "\r\n" line ends.
    virtual void AppendGroup(const std::vector<double>& stops, const std::wstring& text, bool bold) = 0;
};

// Keeps every group, for the tests and the benchmark.
class RecordingReportSink : public ReportSink {
public:
    struct Group {
        std::vector<double> stops;
        std::wstring text;
        bool bold = false;
    };
    void AppendGroup(const std::vector<double>& stops, const std::wstring& text, bool bold) override
    {
        groups.push_back({stops, text, bold});
    }
    // All groups' texts one after the other.
    std::wstring Text() const;
    std::vector<Group> groups;
};

// How a report value is converted from SI and which unit names its label gets.
enum class ReportUnit {
    Raw,
    Dimension, // vehicle dimensions, RUROV3 lengths
    Distance,  // positions, distances, deformation depths
    Mass,
    Speed,
    Inertia,
    Stiffness,
    Damping,
    Force,
    Energy,
    AngularVelocity,
    Acceleration,
    Angle, // radians written as degrees
};

class CValuesWnd {
public:
    CValuesWnd();

    // The report's output; null gives it back to the window's own text. Not owned.
    void SetSink(ReportSink* sink) { m_pSink = sink; }
    // lfHeight of the plan view's text font, whose size sets the tab unit.
    void SetTextFontHeight(int lfHeight) { m_nFontHeight = lfHeight; }
    int GetTextFontHeight() const { return m_nFontHeight; }
    // (|lfHeight| / 1.375) / 8: the font's size in points, in eighths.
    double TabUnit() const;

    // Hands count positions (tab units), the text and its boldness on as one group.
    void AppendParagraph(int count, const double* positions, const std::wstring& text, bool bold);

    // The key of a vehicle-database type; the application installs its table.
    void SetDBaseTypeKeyLookup(std::function<std::wstring(int)> lookup) { m_DBaseTypeKey = std::move(lookup); }

    // Sections; vehicle indices, second -1 for none.
    void WriteHeader();
    void WriteDatabaseRecord(int first, int second);
    void WriteVehicleData(int first, int second);
    void WriteStateValues(int first, int second, const CDataSet* firstSet, const CDataSet* secondSet, int kind);
    void WriteMBSystemData();
    void WritePathSummary();
    void WriteRurov3Data(int vehicle);
    void WriteTotalEES();

    // Stored collision number (from 0); nothing when it or one of its data sets is gone.
    void WriteCollision(int number);
    // The impact being set up between the two vehicles, from the current impact's values.
    void WriteCurrentImpact(int first, int second);

    // Report variables. A reference as a template or automation writes it
    // ("<<2NAME>>", "TOTALMASS") gives its value text, "?" for a missing object
    // and "<<Value not found>>" for a name outside the vocabulary. The
    // evaluator takes the upper-case name and the index the number chose.
    std::wstring GetVariable(const std::wstring& reference) const;
    std::wstring EvalVariable(const std::wstring& name, int32_t index) const;
    // How the vehicles were driven and where they went. settings is the
    // report settings word: 0x20 writes the phase rows, 0x40 the avoidance.
    void WriteManoeuvres();
    void WritePhaseTable(uint32_t settings);
    void WriteTrajectories();
    // The trajectory rows' times [s]: start + k·step below end, then end
    // itself; a time within 1e-9 s of end is end. A step that is not a
    // positive finite number leaves start and end; an empty range no rows.
    static std::vector<double> TrajectoryRowTimes(double start, double end, double step);

    // ---- Refresh: which report the window shows and when it is rebuilt ----

    // What the refresh asks of the window around the text; the window gives
    // itself, the tests record.
    class RefreshView {
    public:
        virtual ~RefreshView() = default;
        virtual bool IsVisible() const = 0;
        virtual bool IsMinimised() const = 0;
        virtual void ShowText(bool show) = 0;
        virtual void ClearText() = 0;
        virtual void SetCaption(const std::wstring& caption) = 0;
        // The shared text font over the whole text, without a refresh.
        virtual void ApplyTextFont() = 0;
        // Left, top, right, bottom.
        virtual void GetRectangle(int rect[4]) const = 0;
        // The toolkit's placement under "CValuesWnd".
        virtual void SavePlacement() = 0;
        virtual void RestorePlacement() = 0;
        // The file dialog: path comes in as the name offered and goes out as
        // the one chosen; filter is the language text of the file types.
        // False when the user cancels.
        virtual bool AskFileName(std::wstring& path, bool save, const std::wstring& filter,
                                 const std::wstring& defaultExt)
        {
            (void)path, (void)save, (void)filter, (void)defaultExt;
            return false;
        }
        // The user's edits of the shown text back into Text().
        virtual void TakeEdits() {}
        // Greys or enables the menus another dialog must not reach while it
        // shows its own text here.
        virtual void LockMenus(bool locked) { (void)locked; }
    };
    // Not owned; null runs the refresh as for a visible window.
    void SetRefreshView(RefreshView* view) { m_pRefreshView = view; }
    // The backward impact dialog is open; given by the plan view.
    void SetBackwardDialogOpen(std::function<bool()> open) { m_BackwardDialogOpen = std::move(open); }
    // Writes the template report; false when nothing could be written.
    void SetTemplateReportWriter(std::function<bool()> writer) { m_TemplateReport = std::move(writer); }

    // Rebuilds the report; a non-zero argument skips it while the window is
    // hidden or minimised, and m_bLocked skips it always.
    void Refresh(int onlyWhenShown);
    // The section report as the report options choose it.
    void WriteReport();
    // Appends the vehicle table with the switched-on row groups.
    void WriteVehicleTable();

    // One call of the section report, in order.
    struct ReportCall {
        enum Kind {
            Header,
            DatabaseRecord,
            StateValues,
            CurrentImpact,
            Collision,
            Manoeuvres,
            VehicleData,
            MBSystemData,
            PhaseTable,
            Rurov3Data
        };
        Kind kind;
        int first = -1, second = -1; // vehicles; for Collision the number, for PhaseTable the bits
        const CDataSet* firstSet = nullptr;
        const CDataSet* secondSet = nullptr;
        int stateKind = 0;
        bool operator==(const ReportCall&) const = default;
    };
    std::vector<ReportCall> PlanReport(uint32_t bits) const;

    // The window's commands and events for modes and row groups.
    bool OnReportCommand(int id);
    // The vehicle database dialog shows its records here: while locked no
    // refresh runs and the file, edit and report menus and the preview are
    // greyed.
    void Lock(bool locked);
    // New, open, save and save as; false for other ids.
    bool OnFileCommand(int id);
    // Asks for the file to save or open; the chosen folder is remembered.
    bool PromptFileName(std::wstring& path, bool save);
    // Writes the text to m_strFilePath, RTF when its extension is ".rtf" in
    // any case, otherwise plain text. The file is replaced only once the
    // whole text is written; false leaves the old file as it was.
    bool SaveToFile();
    void OnShown();
    void OnHidden();
    void OnResized();

    int m_bRefreshPending = 0;
    int m_bPlacementPending = 1;
    int m_bLocked = 0;
    // Row groups, shown only while no report mode is set.
    int m_bTimeRows = 0;     // 989
    int m_bWheelRowsA = 0;   // 990, vertical forces
    int m_bWheelRowsB = 0;   // 991, lateral forces
    int m_bWheelRowsC = 0;   // 992, longitudinal forces
    int m_bEnergyRows = 0;   // 993
    int m_bFrictionRows = 0; // 1031
    int m_bSpeedRows = 0;    // 1032
    int m_bAccelRows = 0;    // 1033
    // Report modes; a command sets at most one, a project file may set several.
    int m_bManoeuvreReport = 0;  // 1034
    int m_bCollisionReport = 0;  // 1035
    int m_bPhaseReport = 0;      // 1039
    int m_bTrajectoryReport = 0; // 40001
    int m_bSectionReport = 0;    // 32810
    int m_bTemplateReport = 0;   // 7063

    // Scratch registers TEMP0 to TEMP9 of the report variables.
    double m_dTemp[10] = {};

    // The window's text. Report groups land here unless a sink is set.
    const RichTextDocument& Text() const { return m_Text; }
    RichTextDocument& Text() { return m_Text; }
    // Empties the text and shows it as one group at 11u, 14u and 17u, not bold.
    void SetText(const std::wstring& text);
    int GetLineCount() const { return m_Text.LineCount(); }
    // Every run takes the font's face, character set and size; the tab unit
    // follows its height. An invalid handle changes nothing.
    void SetTextFont(gdi::HFONT font);

    // Report flags word, one bit per switch; the project file keeps it.
    int32_t GetReportFlags() const;
    // Sets the switches whose bits are set; clears none.
    void SetReportFlags(int32_t flags);
    // Every switch takes its bit: a failed project read puts the old ones back.
    void ResetReportFlags(int32_t flags);

    // Fills a report template: "<<...>>" tokens become report variables,
    // operator chains, register stores and if-blocks; every inserted value is
    // escaped for RTF. The registers start from 0.
    void ProcessTemplate(std::wstring templ, std::wstring& output);
    // Loads the text from m_strFilePath, or in template mode from the template
    // processed into "v61values.rtf" in the private temporary folder. False
    // (text unchanged) when nothing could be read or the output not written whole.
    bool WriteTemplateReport();
    std::wstring m_strFilePath;
    std::wstring m_strTemplatePath;

private:
    // Template mode on or off; switching it on asks for the template.
    void OnTemplateCommand();
    // One group at the pair stops 13u and 18u.
    void AppendPair(const std::wstring& text, bool bold);
    // One group at the ten stops 10u, 13u, ... 37u.
    void AppendTen(const std::wstring& text, bool bold);

    // A group in tab units into the window's own text.
    void AppendToText(const std::vector<double>& stops, const std::wstring& text, bool bold);
    RichTextDocument m_Text;
    ReportSink* m_pSink = nullptr;
    RefreshView* m_pRefreshView = nullptr;
    std::function<bool()> m_BackwardDialogOpen;
    std::function<bool()> m_TemplateReport;
    int m_nFontHeight = -11;
    std::function<std::wstring(int)> m_DBaseTypeKey;
};

// The report that automation and the values window share; it exists from start-up.
extern CValuesWnd g_ValuesWnd;

// The shared formats of the sections.
namespace value_report {

// SI value times the factor of its kind.
double ToUnit(ReportUnit kind, double value);
// The label with its unit names swapped for the user's units.
void ReplaceUnitText(ReportUnit kind, std::wstring& text);
// Language text n, its unit names swapped by kind.
std::wstring Label(uint32_t number, ReportUnit kind = ReportUnit::Raw);
// Language text 40000 + n for key "ID_n"; when missing the key itself, after one message.
std::wstring KeyText(int n);
// A format text with its conversions filled in the C locale. One whose
// conversions do not match the values (kind or number) is the text, " \t"
// and each value in "%.2f".
std::wstring FillFormatText(const std::wstring& text, const std::vector<double>& values);
// printf-style formatting in the C locale into a wide string.
std::wstring Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Upper case, the way the report writes headings.
std::wstring Capitals(std::wstring text);
// "%s \t%.2f \t%.2f\r\n", or "%s \t%.2f\r\n" without a second value.
std::wstring PairLine(const std::wstring& label, double first, double second, bool two);
// "%s \t%s \t%s\r\n".
std::wstring TextLine(const std::wstring& label, const std::wstring& first, const std::wstring& second);

} // namespace value_report
