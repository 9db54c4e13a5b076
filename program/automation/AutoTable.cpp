/*
 * Turns JSON requests into calls on table rows, and their results into JSON replies. Dispatch
 * finds a row through one of two indexes, converts the arguments before the handler runs, wraps
 * them in an AutoCall and collects the out values once the handler returns. A failed conversion
 * throws AutoError, which Dispatch catches and turns into an error reply, so the converters need
 * no error path of their own. A pointer from Find holds only until a later Add makes the row
 * storage grow.
 */
#include "program/automation/AutoTable.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace automation {

namespace {

std::string Upper(std::string text)
{
    // toupper is undefined for negative values, so a char with its high bit set goes through
    // unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why)
{
    throw AutoError(kErrParams, "parameter " + name + ": " + why);
}

// Accepts integers and floats without a fraction and returns them as signed 64-bit JSON integers:
// for Short, 3.0 gives 3, while 2.5 and 40000 are refused. The limits are at most 32 bits wide, so
// a double holds them exactly.
Json WholeNumber(const Json& value, double low, double high, const std::string& name, const char* type)
{
    if (value.is_number_integer()) {
        // The JSON library keeps unsigned integers as a kind of their own. They need no test
        // against low, which is zero or negative for each caller.
        if (value.is_number_unsigned()) {
            const uint64_t v = value.get<uint64_t>();
            if (static_cast<double>(v) > high) Refuse(name, std::string("out of range for ") + type);
            return Json(static_cast<int64_t>(v));
        }
        const int64_t v = value.get<int64_t>();
        if (static_cast<double>(v) < low || static_cast<double>(v) > high)
            Refuse(name, std::string("out of range for ") + type);
        return Json(v);
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // The finite test also stops NaN, which would pass both range comparisons below.
        if (!std::isfinite(v) || std::trunc(v) != v) Refuse(name, std::string("not a whole number for ") + type);
        if (v < low || v > high) Refuse(name, std::string("out of range for ") + type);
        return Json(static_cast<int64_t>(v));
    }
    // Text, null, arrays, objects and also booleans end here, since a JSON boolean does not count
    // as a number.
    Refuse(name, std::string("expected a number for ") + type);
}

} // namespace

const char* TypeName(AutoType type)
{
    switch (type) {
    case AutoType::Void: return "void";
    case AutoType::Short: return "short";
    case AutoType::Long: return "long";
    case AutoType::ULong: return "unsigned long";
    case AutoType::Float: return "float";
    case AutoType::Double: return "double";
    case AutoType::Bool: return "BOOL";
    case AutoType::String: return "string";
    case AutoType::Variant: return "VARIANT";
    }
    return "?";
}

Json ConvertArgument(const Json& value, AutoType type, const std::string& name)
{
    switch (type) {
    case AutoType::Short: return WholeNumber(value, -32768.0, 32767.0, name, "short");
    case AutoType::Long: return WholeNumber(value, -2147483648.0, 2147483647.0, name, "long");
    case AutoType::ULong: return WholeNumber(value, 0.0, 4294967295.0, name, "unsigned long");
    case AutoType::Float:
    case AutoType::Double: {
        if (!value.is_number()) Refuse(name, std::string("expected a number for ") + TypeName(type));
        const double v = value.get<double>();
        if (!std::isfinite(v)) Refuse(name, "not a finite number");
        // Checked before the narrowing below, because converting a double beyond the float range
        // is undefined.
        if (type == AutoType::Float && std::fabs(v) > std::numeric_limits<float>::max())
            Refuse(name, "out of range for float");
        // The trip through float rounds the value, so 0.1 becomes about 0.100000001 for the
        // handler and in an out value.
        return type == AutoType::Float ? Json(static_cast<double>(static_cast<float>(v))) : Json(v);
    }
    case AutoType::Bool:
        if (value.is_boolean()) return value;
        // A whole number becomes a real JSON boolean, which AutoCall::Bool needs: 0 gives false, 2
        // gives true and 0.5 is refused.
        return Json(WholeNumber(value, -2147483648.0, 2147483647.0, name, "BOOL").get<int64_t>() != 0);
    case AutoType::String:
        if (!value.is_string()) Refuse(name, "expected a string");
        return value;
    case AutoType::Variant: return value;
    case AutoType::Void: break;
    }
    Refuse(name, "no value expected");
}

Json ErrorReply(const Json& id, int code, const std::string& message)
{
    return Json{{"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

void AutoCall::SetOut(size_t i, Json value)
{
    const AutoParam& p = m_params.at(i);
    // Converting here keeps the stored value readable by the typed getters. An index past the end
    // throws from at(), which Dispatch reports as a failed handler.
    m_args.at(i) = ConvertArgument(value, p.type, p.name);
}

Json AutoCall::Outs() const
{
    Json outs = Json::object();
    for (size_t i = 0; i < m_params.size() && i < m_args.size(); ++i)
        if (m_params[i].out) outs[m_params[i].name] = m_args[i];
    return outs;
}

// Both indexes are checked before anything is stored, so a refused row leaves the table unchanged.
void AutoTable::Add(AutoRow row)
{
    const std::string key = Upper(row.name);
    if (m_byId.count(row.dispid) || m_byName.count(key))
        throw std::logic_error("automation row " + row.name + " given twice");
    // The indexes hold positions, not pointers, because m_rows may move its elements as it grows.
    // The size before push_back is the new row's position.
    m_byId[row.dispid] = m_rows.size();
    m_byName[key] = m_rows.size();
    m_rows.push_back(std::move(row));
}

// Names are not checked for duplicates; in Describe, a later enum of the same name replaces the
// earlier one.
void AutoTable::AddEnum(std::string name, std::vector<std::pair<std::string, int32_t>> values)
{
    m_enums.emplace_back(std::move(name), std::move(values));
}

const AutoRow* AutoTable::Find(int32_t dispid) const
{
    const auto it = m_byId.find(dispid);
    return it == m_byId.end() ? nullptr : &m_rows[it->second];
}

const AutoRow* AutoTable::Find(const std::string& name) const
{
    const auto it = m_byName.find(Upper(name));
    return it == m_byName.end() ? nullptr : &m_rows[it->second];
}

Json AutoTable::Dispatch(const Json& request) const
{
    if (!request.is_object()) return ErrorReply(nullptr, kErrRequest, "a request is a JSON object");
    // A request without an id is still answered, with a null id.
    const Json id = request.contains("id") ? request["id"] : Json();

    const AutoRow* row = nullptr;
    // The method name wins when a request carries both a name and a dispid.
    if (request.contains("method")) {
        if (!request["method"].is_string()) return ErrorReply(id, kErrRequest, "method is not a string");
        const std::string name = request["method"].get<std::string>();
        // Compared exactly and ahead of the table, so this name, unlike a row's name, depends on
        // case.
        if (name == "$describe") return Json{{"id", id}, {"result", Describe()}};
        row = Find(name);
        if (!row) return ErrorReply(id, kErrUnknown, "unknown method " + name);
    } else if (request.contains("dispid")) {
        const Json& d = request["dispid"];
        if (!d.is_number_integer()) return ErrorReply(id, kErrRequest, "dispid is not a whole number");
        const int64_t dispid = d.get<int64_t>();
        // Without the range test, 4294967301 would narrow to 5 and reach the row with that id.
        if (dispid >= INT32_MIN && dispid <= INT32_MAX) row = Find(static_cast<int32_t>(dispid));
        if (!row) return ErrorReply(id, kErrUnknown, "unknown dispid " + std::to_string(dispid));
    } else {
        return ErrorReply(id, kErrRequest, "no method or dispid");
    }

    // Left out params count as an empty list, which is enough to read a property or call a method
    // without parameters.
    Json params = request.contains("params") ? request["params"] : Json::array();
    if (!params.is_array()) return ErrorReply(id, kErrParams, "params is not an array");

    try {
        if (row->property) {
            if (params.size() > 1) throw AutoError(kErrParams, row->name + " takes no or one value");
            if (params.empty()) {
                AutoCall read({}, {});
                return Json{{"id", id}, {"result", row->handler ? row->handler(read) : Json()}};
            }
            // The property's result type is also the type of the value written. Conversion comes
            // before the setter check, so a bad value for a read-only property is reported as a
            // bad value.
            AutoCall call({AutoParam{"value", row->result}}, {ConvertArgument(params[0], row->result, "value")});
            if (!row->setter) throw AutoError(kErrParams, row->name + " cannot be written");
            row->setter(call);
            return Json{{"id", id}, {"result", nullptr}};
        }
        // Out parameters count too: the client must send a value for each of them.
        if (params.size() != row->params.size())
            throw AutoError(kErrParams, row->name + " takes " + std::to_string(row->params.size()) + " arguments, " +
                                            std::to_string(params.size()) + " given");
        std::vector<Json> args;
        args.reserve(params.size());
        // The whole list is converted before the handler starts, so a bad last argument cannot
        // leave a call half done.
        for (size_t i = 0; i < params.size(); ++i)
            args.push_back(ConvertArgument(params[i], row->params[i].type, row->params[i].name));
        AutoCall call(row->params, std::move(args));
        Json result = row->handler ? row->handler(call) : Json();
        // A Void row replies with null whatever its handler returned.
        Json reply{{"id", id}, {"result", row->result == AutoType::Void ? Json() : std::move(result)}};
        // Read only after the handler has run, so that values written through SetOut are included.
        Json outs = call.Outs();
        if (!outs.empty()) reply["out"] = std::move(outs);
        return reply;
    } catch (const AutoError& e) {
        // This clause must precede the next one, as AutoError is itself a std::exception and would
        // otherwise lose its code.
        return ErrorReply(id, e.Code(), e.what());
    } catch (const std::exception& e) {
        return ErrorReply(id, kErrFailed, row->name + " failed: " + e.what());
    }
}

Json AutoTable::Describe() const
{
    Json methods = Json::array();
    for (const AutoRow& row : m_rows) {
        Json params = Json::array();
        for (const AutoParam& p : row.params)
            params.push_back({{"name", p.name}, {"type", TypeName(p.type)}, {"out", p.out}});
        methods.push_back({{"dispid", row.dispid},
                           {"name", row.name},
                           {"params", std::move(params)},
                           {"result", TypeName(row.result)},
                           {"property", row.property}});
    }
    Json enums = Json::object();
    for (const auto& [name, values] : m_enums) {
        Json e = Json::object();
        for (const auto& [key, value] : values) e[key] = value;
        enums[name] = std::move(e);
    }
    // Starts from a copy of the identity, so its texts stand beside the two lists; a "methods" or
    // "enums" key in it would be overwritten.
    Json d = m_identity;
    d["methods"] = std::move(methods);
    d["enums"] = std::move(enums);
    return d;
}

} // namespace automation
