#pragma once
// What passes between the optimiser and its worker processes. Messages go
// over a socket pair of our own, one message per packet, every number little
// endian and written field by field. A search begins with a folder of three
// files: the project as it stands (the program's own snapshot), the settings
// and the session record, which holds what the project file does not: the
// program-wide values, the optimiser's settings and the forward impact
// controller's mode.
#include "program/model/collision/OptimizerTrialPool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace optimizer_worker {

enum class MessageKind : uint32_t {
    Setup = 1,  // folder
    Ready = 2,  // worker: ok and, when not, why
    Job = 3,    // one prepared trial
    Answer = 4, // worker: the trial's id and error
};

// The files of a search's folder.
inline constexpr char kProjectFile[] = "project.pro";
inline constexpr char kSettingsFile[] = "settings.ini";
inline constexpr char kSessionFile[] = "session.bin";

std::string EncodeSetup(const std::string& folder);
std::string EncodeReady(bool ok, const std::string& why);
std::string EncodeJob(const OptTrialJob& job);
std::string EncodeAnswer(uint32_t id, double error);

// The kind of a message; nothing for one too short or of no kind.
std::optional<MessageKind> KindOf(std::string_view message);
// Each reader takes the whole message and refuses one of another kind, one
// cut short, one that goes on past its fields or holds a count beyond the
// vehicle table.
std::optional<std::string> DecodeSetup(std::string_view message);
std::optional<std::pair<bool, std::string>> DecodeReady(std::string_view message);
std::optional<OptTrialJob> DecodeJob(std::string_view message);
std::optional<std::pair<uint32_t, double>> DecodeAnswer(std::string_view message);

// Sends one message whole; false when the peer is gone.
bool SendMessage(int fd, std::string_view message);

// The session record of the program as it stands.
std::string EncodeSession(const COptimizer& optimizer);
// Takes a session record over: the program-wide values, the optimiser's
// settings, the forward impact controller's mode. False, with nothing taken,
// for a record that is not whole.
bool ApplySession(std::string_view record, COptimizer& optimizer);

} // namespace optimizer_worker
