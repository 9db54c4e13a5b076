#pragma once
// The automation name/value table: results that DDE and automation clients
// read as text by name ("BUSY", "SOLUTION", the vehicle values published on
// request). Names are kept upper case in the order they were added; a name
// the table lacks is asked of the value report's variables.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CServerCardata {
public:
    CServerCardata() = default;
    virtual ~CServerCardata() { RemoveAll(); }

    // Appends the name, upper-cased, with an empty value.
    bool Add(const std::string& name);
    // The 187 names of the program's start.
    void Init();
    // Replaces the value of the name (any case); false, storing nothing, for a
    // name not in the table. "BUSY" also goes to the busy receiver.
    bool SetValue(const std::string& name, const std::string& value);
    // The value of the name, else the report variable of that name; false
    // with an empty value when neither has it.
    bool GetValue(const std::string& name, std::string& value) const;
    // The same, empty when nothing has the name.
    std::string GetValue(const std::string& name) const;
    void RemoveAll() { m_entries.clear(); }

    bool Has(const std::string& name) const;
    size_t Size() const { return m_entries.size(); }
    void Clear() { RemoveAll(); }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

extern CServerCardata g_ServerCardata;

// What the value report answers for a variable it does not know.
inline constexpr const char* kValueNotFound = "<<Value not found>>";
// The value report's variables (the upper-case name); null restores the
// lookup that knows none.
using ReportVariableLookup = std::function<std::string(const std::string& name)>;
void SetReportVariableLookup(ReportVariableLookup lookup);

// Where "BUSY" goes besides the table: the application installs the
// document's busy flag at start-up; null for none.
void SetBusyReceiver(void (*receiver)(int busy));
