// The web view's loading as one state machine: what the view shows, as far as the layer must
// know to show it again, and the stage its loading is at. It is fed the engine's load events
// and the user's commands and answers with the actions to take; it calls nothing itself but the
// certificate checker it is given. It knows neither GTK nor WebKit: the web browser translates
// signals into events and actions into calls.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/loaderrors.h"

namespace tk::loading {

// ---- What the view shows ----

// What LoadFromStrings was given.
struct Markup {
  std::string content;
  std::string base_url;
  bool operator==(const Markup&) const = default;
};

// What a page of the layer's own stands in for: the address of a page from the web, or markup.
using Original = std::variant<std::string, Markup>;

// Why a stand-in shows.
struct ProcessCrashed {
  bool operator==(const ProcessCrashed&) const = default;
};
struct MemoryExceeded {
  bool operator==(const MemoryExceeded&) const = default;
};
struct NotResponding {  // stopped because its process did not answer
  bool operator==(const NotResponding&) const = default;
};
struct CertificateInvalid {
  GTlsCertificateFlags problems;
  bool operator==(const CertificateInvalid&) const = default;
};
// The load failed (errorpages.h explains each class); detail: the engine's message.
struct LoadFailed {
  LoadErrorClass error_class;
  std::string detail = {};
  bool operator==(const LoadFailed&) const = default;
};
// The text typed is words, not an address: the original is the text, which nothing loads.
struct NotAnAddress {
  bool operator==(const NotAnAddress&) const = default;
};
using Reason =
    std::variant<ProcessCrashed, MemoryExceeded, NotResponding, CertificateInvalid, LoadFailed, NotAnAddress>;

// A page of the layer's own, shown in place of original.
struct StandIn {
  Reason reason;
  Original original;
  bool operator==(const StandIn&) const = default;
};

// A page from the web: the view itself keeps its address (until its web process ends).
struct WebPage {
  bool operator==(const WebPage&) const = default;
};

using Page = std::variant<WebPage, Markup, StandIn>;

// An object of the engine's that the machine passes on untouched (a history item, a request).
struct EngineObject {
  RefPtr<GObject> object;
  bool operator==(const EngineObject& other) const { return object.get() == other.object.get(); }
};

// ---- The stages of loading: one at a time, each with its own data ----

// A certificate check on its way (see Machine). The stage that waits for it holds it and lets it
// go when it moves on, which cancels the check; that may happen inside the check's answer.
class PendingCheck {
 public:
  virtual ~PendingCheck() = default;
};

// Nothing the layer asked for is on its way: what loads is the page's own doing.
struct Idle {};
// The layer asked the view for page; its load has not started. second_try: asked again after a
// load reported as cancelled that nobody cancelled; a cancel now is real (there is no third).
struct Asked {
  Page page;
  bool second_try = false;
};
// The load of page has started; it is shown once it commits.
struct Loading {
  Page page;
  bool second_try = false;
};
// The load failed (on its certificate, say): stand_in, the page explaining it, shows once the
// failed load has ended.
struct Failing {
  StandIn stand_in;
};
// The load of address was reported as cancelled though nobody cancelled it: once it has ended,
// the certificate of an https address is checked, and any other is asked for again.
struct Cancelled {
  std::string address;
};
// Waiting for the check of address's certificate.
struct Checking {
  std::string address;
  std::unique_ptr<PendingCheck> check;
};

using Stage = std::variant<Idle, Asked, Loading, Failing, Cancelled, Checking>;

// ---- Events: what the engine reports ----

struct Started {};
struct Committed {};
// still_loading: a newer load is in progress, of which this end says nothing.
struct Finished {
  bool still_loading = false;
};
// address: the failed load's; cancelled: reported as cancelled by GIO; error_class and detail:
// what the failure was (see loaderrors.h), and the engine's message.
struct Failed {
  std::string address;
  bool cancelled = false;
  LoadErrorClass error_class = LoadErrorClass::Cancelled;
  std::string detail = {};
};
struct CertificateFailed {
  std::string address;
  GTlsCertificateFlags problems;
};
enum class ProcessEnd { Crashed, MemoryExceeded, EndedByLayer };
// view_address: the view's address as the process ended.
struct ProcessEnded {
  ProcessEnd why;
  std::string view_address;
};
// The answer of the check the machine started (no problems: the certificate verified).
struct CertificateChecked {
  GTlsCertificateFlags problems;
};
// The process asked for an answer after Stop (see ProbeProcess) gave none, and was ended.
struct Unanswered {
  Original original;
};

// ---- Events: the user's commands ----

struct Navigate {
  std::string address;  // as the view is to load it (see address.h)
};
struct ShowMarkup {
  Markup markup;
};
// Text typed that is words, not an address (see IsWords in errorpages.h).
struct ShowNotAnAddress {
  std::string typed;
};
struct Reload {};
struct GoToHistoryItem {
  EngineObject item;
};
// A click asked for a new window: there is one view, and the request loads in it.
struct OpenInView {
  EngineObject request;
};
struct Stop {
  std::string view_address;  // as for ProcessEnded
};

using Event =
    std::variant<Started, Committed, Finished, Failed, CertificateFailed, ProcessEnded, CertificateChecked, Unanswered,
                 Navigate, ShowMarkup, ShowNotAnAddress, Reload, GoToHistoryItem, OpenInView, Stop>;

// ---- Actions: what the machine asks of the view, in order ----

struct LoadAddress {
  std::string address;
  bool operator==(const LoadAddress&) const = default;
};
struct LoadMarkup {
  Markup markup;
  bool operator==(const LoadMarkup&) const = default;
};
struct ShowStandIn {
  StandIn stand_in;
  bool operator==(const ShowStandIn&) const = default;
};
struct ReloadView {
  bool operator==(const ReloadView&) const = default;
};
struct LoadHistoryItem {
  EngineObject item;
  bool operator==(const LoadHistoryItem&) const = default;
};
struct LoadRequest {
  EngineObject request;
  bool operator==(const LoadRequest&) const = default;
};
struct StopLoading {
  bool operator==(const StopLoading&) const = default;
};
// Ask the page's process for an answer; where none comes soon, end it and report Unanswered
// with original (taken now: the view forgets its address with the process).
struct ProbeProcess {
  Original original;
  bool operator==(const ProbeProcess&) const = default;
};

using Action = std::variant<LoadAddress, LoadMarkup, ShowStandIn, ReloadView, LoadHistoryItem, LoadRequest, StopLoading,
                            ProbeProcess>;

struct Answer {
  std::vector<Action> actions;
  // To a failure: the layer shows what comes next, so the engine shows no page of its own.
  bool failure_handled = false;
  bool operator==(const Answer&) const = default;
};

class Machine {
 public:
  // Starts a check of the certificate of address's server, whose answer is to be fed back as
  // CertificateChecked, never before it has returned; the check is cancelled when what it
  // returns goes.
  using CertificateChecker = std::function<std::unique_ptr<PendingCheck>(const std::string& address)>;

  explicit Machine(CertificateChecker checker);

  Answer Feed(Event event);
  // What the view shows, as far as the layer knows it (see shown_).
  const Page& Shown() const { return shown_; }

 private:
  Answer On(const Started&);
  Answer On(const Committed&);
  Answer On(const Finished& event);
  Answer On(const Failed& event);
  Answer On(const CertificateFailed& event);
  Answer On(const ProcessEnded& event);
  Answer On(const CertificateChecked& event);
  Answer On(const Unanswered& event);
  Answer On(const Navigate& command);
  Answer On(const ShowMarkup& command);
  Answer On(const ShowNotAnAddress& command);
  Answer On(const Reload&);
  Answer On(const GoToHistoryItem& command);
  Answer On(const OpenInView& command);
  Answer On(const Stop& command);

  // A failure the user is told of by a page of the layer's own, once the failed load has ended.
  Answer Explain(const Failed& event);
  // Once a load of ours has ended on a failure: what was to show after it.
  Answer AfterFailedLoad();
  // Asks the view for page with action.
  Answer Ask(Page page, Action action, bool second_try = false);
  Answer AskFor(const Original& original);
  // Shows stand_in at once: Reload loads its original from now on, whatever happens to its load.
  Answer ShowInstead(StandIn stand_in);
  Original OriginalShown(const std::string& view_address) const;

  Page shown_ = WebPage{};  // set when a load the layer asked for commits, and when the process ends
  Stage stage_ = Idle{};
  CertificateChecker checker_;
};

}  // namespace tk::loading
