#include "toolkit/core/transfer.h"

#include <glib.h>

#include <utility>

#include "toolkit/core/glib_ptr.h"

namespace tk::transfer {
namespace {

std::string Size(std::uint64_t bytes) { return TakeText(g_format_size(bytes)); }

}  // namespace

Machine::Machine(PartialNamer partial_name) : partial_name_(std::move(partial_name)) {}

Actions Machine::Feed(Event event) {
  return std::visit([this](const auto& e) { return On(e); }, event);
}

bool Machine::QuestionOpen() const {
  return std::holds_alternative<Asking>(stage_) || std::holds_alternative<AskingAfterFailure>(stage_);
}

Actions Machine::On(const Answered& answer) {
  if (!QuestionOpen()) return {};
  if (!answer.path) {
    stage_ = Ended{};
    return {ReportCancelled{}, CancelEngine{}};
  }
  const std::string& chosen = *answer.path;
  if (auto* failed = std::get_if<AskingAfterFailure>(&stage_)) {
    const std::string reason = std::move(failed->reason);
    stage_ = Ended{};
    return {ReportAccepted{chosen}, ReportFailed{reason}};
  }
  std::string partial = partial_name_(chosen);
  stage_ = Running{chosen, partial, std::nullopt};
  return {ReportAccepted{chosen}, SetDestination{std::move(partial)}, ReportProgress{}};
}

Actions Machine::On(const CancelAsked&) {
  // The engine then reports the download failed, as cancelled, which ends it.
  if (std::holds_alternative<Running>(stage_)) return {CancelEngine{}};
  return {};
}

Actions Machine::On(const DataReceived& event) {
  auto* running = std::get_if<Running>(&stage_);
  if (!running || (running->last_report && event.now - *running->last_report < kProgressInterval)) return {};
  running->last_report = event.now;
  return {ReportProgress{}};
}

Actions Machine::On(const EngineFinished& event) {
  // Also reported after a failure: only a download still running has finished well.
  auto* running = std::get_if<Running>(&stage_);
  if (!running) return {};
  // WebKitGTK 2.50 takes a connection that closes early for the end of the file
  // (BareDownloads.WebKitTakesAConnectionCutShortForTheEndOfTheFile shows it).
  if (event.announced > 0 && event.received < event.announced)
    return Fail(running->partial,
                "the connection ended after " + Size(event.received) + " of " + Size(event.announced) + ".");
  Rename rename{running->partial, running->chosen};
  stage_ = Renaming{std::move(running->chosen), std::move(running->partial), event.received};
  return {std::move(rename)};
}

Actions Machine::On(const EngineFailed& event) {
  if (std::holds_alternative<Asking>(stage_) || std::holds_alternative<AskingAfterFailure>(stage_)) {
    // Reported once the user has answered: the question stays until then.
    stage_ = AskingAfterFailure{event.cancelled ? "cancelled before it was saved." : event.message};
    return {};
  }
  auto* running = std::get_if<Running>(&stage_);
  if (!running) return {};
  if (!event.cancelled) return Fail(running->partial, event.message);
  const std::string partial = std::move(running->partial);
  stage_ = Ended{};
  return {RemovePartial{partial}, ReportCancelled{}};
}

Actions Machine::On(const Renamed& result) {
  auto* renaming = std::get_if<Renaming>(&stage_);
  if (!renaming) return {};
  if (result.error) return Fail(renaming->partial, "cannot save the file: " + *result.error);
  const std::uint64_t size = renaming->size;
  stage_ = Ended{};
  return {ReportDone{size}};
}

Actions Machine::Fail(const std::string& partial, const std::string& reason) {
  // The engine removes its own files when it fails or is cancelled; what it finished early is
  // ours to remove.
  Actions actions = {RemovePartial{partial}, ReportFailed{reason}};
  stage_ = Ended{};  // partial and reason may be the stage's own: copied above
  return actions;
}

}  // namespace tk::transfer
