#pragma once
// The automation interface as one table: every method and property with its
// dispatch id, name, typed parameters and result, and the handler that runs
// it. A request names a row by name (without regard to case) or by id; its
// arguments are converted as automation converts them, and a request that
// does not fit its row gets an error reply and changes nothing.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace automation {

using Json = nlohmann::json;

enum class AutoType { Void, Short, Long, ULong, Float, Double, Bool, String, Variant };

const char* TypeName(AutoType type);

struct AutoParam {
    std::string name;
    AutoType type = AutoType::Double;
    // In and out: the client sends a value, the reply returns it by name.
    bool out = false;
};

// Error codes of the replies.
enum : int {
    kErrParse = -32700,   // not a JSON object on one line
    kErrRequest = -32600, // no method or id to call
    kErrUnknown = -32601, // no such method or dispatch id
    kErrParams = -32602,  // wrong count or type of arguments
    kErrFailed = -32000,  // the handler failed
    kErrTooLong = -32001, // the line is over the limit; the connection closes
    kErrRefused = -32002, // too many connections; this one closes
};

// Thrown by a handler or a conversion: the request's error reply.
class AutoError : public std::runtime_error {
public:
    AutoError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

// The converted arguments of one call and its out values.
class AutoCall {
public:
    AutoCall(std::vector<AutoParam> params, std::vector<Json> args)
        : m_params(std::move(params)), m_args(std::move(args))
    {}

    size_t Count() const { return m_args.size(); }
    int16_t Short(size_t i) const { return m_args.at(i).get<int16_t>(); }
    int32_t Long(size_t i) const { return m_args.at(i).get<int32_t>(); }
    uint32_t ULong(size_t i) const { return m_args.at(i).get<uint32_t>(); }
    float Float(size_t i) const { return m_args.at(i).get<float>(); }
    double Double(size_t i) const { return m_args.at(i).get<double>(); }
    bool Bool(size_t i) const { return m_args.at(i).get<bool>(); }
    std::string String(size_t i) const { return m_args.at(i).get<std::string>(); }
    // A VARIANT argument as sent (an array of numbers, when the client keeps to the table).
    const Json& Variant(size_t i) const { return m_args.at(i); }

    // Writes an out parameter; the value is converted to its type.
    void SetOut(size_t i, Json value);
    // Every out parameter by name, as sent where the handler left it.
    Json Outs() const;

private:
    std::vector<AutoParam> m_params;
    std::vector<Json> m_args;
};

using AutoHandler = std::function<Json(AutoCall& call)>;

struct AutoRow {
    AutoRow() = default;
    AutoRow(int32_t id, std::string rowName, std::vector<AutoParam> rowParams, AutoType rowResult, AutoHandler run)
        : dispid(id), name(std::move(rowName)), params(std::move(rowParams)), result(rowResult), handler(std::move(run))
    {}
    static AutoRow Property(int32_t id, std::string rowName, AutoType type, AutoHandler get, AutoHandler set)
    {
        AutoRow row(id, std::move(rowName), {}, type, std::move(get));
        row.property = true;
        row.setter = std::move(set);
        return row;
    }

    int32_t dispid = 0;
    std::string name;
    std::vector<AutoParam> params;
    AutoType result = AutoType::Void;
    AutoHandler handler;
    // A property: read with no argument (handler), written with one (setter).
    bool property = false;
    AutoHandler setter;
};

class AutoTable {
public:
    // A second row with the same id or name is refused (std::logic_error):
    // the table is written once, in one place.
    void Add(AutoRow row);
    void AddEnum(std::string name, std::vector<std::pair<std::string, int32_t>> values);
    // Fixed texts of the description: the ProgID and the three identifiers.
    void SetIdentity(Json identity) { m_identity = std::move(identity); }

    const AutoRow* Find(int32_t dispid) const;
    const AutoRow* Find(const std::string& name) const;
    size_t Size() const { return m_rows.size(); }

    // Runs one request object; the reply carries its id and a result (with
    // the outs) or an error. Handlers that throw give an error reply.
    Json Dispatch(const Json& request) const;
    // The table as a client sees it ("$describe").
    Json Describe() const;

private:
    std::vector<AutoRow> m_rows;
    std::map<int32_t, size_t> m_byId;
    std::map<std::string, size_t> m_byName; // upper case
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, int32_t>>>> m_enums;
    Json m_identity = Json::object();
};

// A value converted to a parameter type; AutoError (kErrParams) when it does
// not convert: integers take whole numbers in range, floats and doubles
// finite numbers in range, BOOL a boolean or a whole number, strings text.
Json ConvertArgument(const Json& value, AutoType type, const std::string& name);

Json ErrorReply(const Json& id, int code, const std::string& message);

} // namespace automation
