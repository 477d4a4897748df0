// One download's transfer as a state machine, from the save question to its end: the file is
// written under a partial name beside the one chosen and takes that name only once every byte
// announced has come; a download that is refused, cancelled, fails or is cut short leaves
// nothing. It is fed the user's answer and Cancel, the engine's reports and the rename's result,
// and answers with what to do: calls to the engine, work on the files, and reports to the
// download's model (download.h). It knows neither GTK nor WebKit: downloads.cpp turns signals
// into events and actions into calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tk::transfer {

// Progress is reported at most this often (in microseconds): data comes in 8 KB pieces.
inline constexpr std::int64_t kProgressInterval = 100 * 1000;

// ---- The stages: one at a time, each with its own data ----

// The save question is open; the engine holds the response until it is answered.
struct Asking {};
// The engine failed while the question was open: the user hears why once they have answered.
struct AskingAfterFailure {
  std::string reason;
};
// Arriving at partial, for chosen. last_report: when progress was last reported.
struct Running {
  std::string chosen;
  std::string partial;
  std::optional<std::int64_t> last_report;
};
// Complete: partial is being renamed to chosen.
struct Renaming {
  std::string chosen;
  std::string partial;
  std::uint64_t size = 0;
};
// Done, failed or cancelled: nothing happens any more.
struct Ended {};

using Stage = std::variant<Asking, AskingAfterFailure, Running, Renaming, Ended>;

// ---- Events: the user's ----

// The answer to the save question: the file chosen, or none.
struct Answered {
  std::optional<std::string> path;
};
// Cancel, in the download's window.
struct CancelAsked {};

// ---- Events: the engine's and the files' ----

// Data has come, at now (monotonic, in microseconds).
struct DataReceived {
  std::int64_t now = 0;
};
// The engine has it all, as it thinks: received bytes of the announced length (0: not known,
// or not comparable, as with a body sent compressed).
struct EngineFinished {
  std::uint64_t received = 0;
  std::uint64_t announced = 0;
};
// cancelled: by a cancel of ours (then message says nothing).
struct EngineFailed {
  bool cancelled = false;
  std::string message;
};
// The result of Rename: the system's error, or none.
struct Renamed {
  std::optional<std::string> error;
};

using Event = std::variant<Answered, CancelAsked, DataReceived, EngineFinished, EngineFailed, Renamed>;

// ---- Actions, in order ----

// Tell the download's model that it runs, to path, and open its window.
struct ReportAccepted {
  std::string path;
  bool operator==(const ReportAccepted&) const = default;
};
// Have the engine write to partial, never replacing a file there.
struct SetDestination {
  std::string partial;
  bool operator==(const SetDestination&) const = default;
};
// Tell the download's model how far the engine has come.
struct ReportProgress {
  bool operator==(const ReportProgress&) const = default;
};
struct CancelEngine {
  bool operator==(const CancelEngine&) const = default;
};
// Remove partial and the engine's working file for it.
struct RemovePartial {
  std::string partial;
  bool operator==(const RemovePartial&) const = default;
};
// Rename partial to chosen, and feed back the result as Renamed.
struct Rename {
  std::string partial;
  std::string chosen;
  bool operator==(const Rename&) const = default;
};
struct ReportDone {
  std::uint64_t size = 0;
  bool operator==(const ReportDone&) const = default;
};
struct ReportFailed {
  std::string reason;
  bool operator==(const ReportFailed&) const = default;
};
struct ReportCancelled {
  bool operator==(const ReportCancelled&) const = default;
};

using Action = std::variant<ReportAccepted, SetDestination, ReportProgress, CancelEngine, RemovePartial, Rename,
                            ReportDone, ReportFailed, ReportCancelled>;
using Actions = std::vector<Action>;

class Machine {
 public:
  // A free name beside the file chosen, for it to arrive under (see filenames.h).
  using PartialNamer = std::function<std::string(const std::string& chosen)>;

  explicit Machine(PartialNamer partial_name);

  Actions Feed(Event event);
  // The save question is open: the user has not answered it yet.
  bool QuestionOpen() const;
  bool HasEnded() const { return std::holds_alternative<Ended>(stage_); }

 private:
  Actions On(const Answered& answer);
  Actions On(const CancelAsked&);
  Actions On(const DataReceived& event);
  Actions On(const EngineFinished& event);
  Actions On(const EngineFailed& event);
  Actions On(const Renamed& result);

  // Ends it as failed for reason, leaving nothing of partial (if any).
  Actions Fail(const std::string& partial, const std::string& reason);

  Stage stage_ = Asking{};
  PartialNamer partial_name_;
};

}  // namespace tk::transfer
