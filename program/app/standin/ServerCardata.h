#pragma once
// Stand-in for the automation name/value table that the document answers
// requests from: a plain table of 8-bit names and values until automation
// builds the real one.
#include <map>
#include <string>

class CServerCardata {
public:
    bool SetValue(const std::string& name, const std::string& value)
    {
        m_values[name] = value;
        return true;
    }
    // Empty for a name never set.
    std::string GetValue(const std::string& name) const
    {
        const auto it = m_values.find(name);
        return it == m_values.end() ? std::string() : it->second;
    }
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    size_t Size() const { return m_values.size(); }
    void Clear() { m_values.clear(); }

private:
    std::map<std::string, std::string> m_values;
};

inline CServerCardata g_ServerCardata;
