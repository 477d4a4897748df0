#include "toolkit/core/loading.h"

#include <utility>

#include "toolkit/core/address.h"

namespace tk::loading {

Machine::Machine(CertificateChecker checker) : checker_(std::move(checker)) {}

Answer Machine::Feed(Event event) {
  return std::visit([this](const auto& e) { return On(e); }, event);
}

Answer Machine::On(const Started&) {
  if (auto* asked = std::get_if<Asked>(&stage_)) stage_ = Loading{std::move(asked->page), asked->second_try};
  return {};
}

Answer Machine::On(const Committed&) {
  // Only a load that has started is the one asked for: the commit of the load before a command
  // can reach the view after the command was given. That one, and a load the layer did not ask
  // for (a link, a script, a redirect of the engine's own), show a page from the web.
  if (auto* loading = std::get_if<Loading>(&stage_)) {
    shown_ = std::move(loading->page);
    stage_ = Idle{};
  } else {
    shown_ = WebPage{};
  }
  return {};
}

Answer Machine::On(const Finished& event) {
  // The end of a load that a newer one replaced says nothing of the newer one.
  if (event.still_loading) return {};
  if (std::holds_alternative<Loading>(stage_)) {
    stage_ = Idle{};  // stopped or failed before it showed anything
    return {};
  }
  return AfterFailedLoad();
}

Answer Machine::AfterFailedLoad() {
  if (const auto* failing = std::get_if<Failing>(&stage_)) {
    const StandIn stand_in = failing->stand_in;
    return Ask(stand_in, ShowStandIn{stand_in});
  }
  auto* cancelled = std::get_if<Cancelled>(&stage_);
  if (!cancelled) return {};
  std::string address = std::move(cancelled->address);
  if (!IsHttps(address)) return Ask(WebPage{}, LoadAddress{std::move(address)}, /*second_try=*/true);
  std::unique_ptr<PendingCheck> check = checker_(address);
  stage_ = Checking{std::move(address), std::move(check)};
  return {};
}

Answer Machine::On(const Failed& event) {
  // WebKitGTK 2.50 now and then reports a load that fails on its certificate as cancelled, and
  // shows a page of its own saying so (BareView.WebKitReportsACertificateFailureAsCancelled
  // shows it: about one time in twenty, more on a busy machine, and asking again can meet the
  // same). Nobody cancelled it (Stop and new loads leave no load of ours in progress): once the
  // load has ended, the server's certificate is checked outside the engine, and a page naming
  // its problems shows; where it has none, the page is asked for once more.
  const auto* loading = std::get_if<Loading>(&stage_);
  const bool ours = loading && std::holds_alternative<WebPage>(loading->page) && !loading->second_try;
  if (!ours || !event.cancelled || event.address.empty()) return Explain(event);
  stage_ = Cancelled{event.address};
  return {{}, /*failure_handled=*/true};
}

Answer Machine::Explain(const Failed& event) {
  // A cancel is the user's or a newer load's doing; a certificate has a page of its own. Where a
  // command of the user's is on its way, the failure of the load before it says nothing.
  const bool told = event.error_class != LoadErrorClass::Cancelled && event.error_class != LoadErrorClass::Certificate;
  const bool free = std::holds_alternative<Loading>(stage_) || std::holds_alternative<Idle>(stage_);
  if (event.cancelled || !told || !free || event.address.empty()) return {};
  // Shown once the failed load has ended, as the certificate page is (see On(CertificateFailed)).
  stage_ = Failing{StandIn{LoadFailed{event.error_class, event.detail}, event.address}};
  return {{}, /*failure_handled=*/true};
}

Answer Machine::On(const CertificateFailed& event) {
  // Shown once the failed load has ended: in WebKitGTK 2.50 a load started from inside the
  // report of the failure is now and then cancelled by the failing one (a race, about one time
  // in seven here; BareView.WebKitCancelsALoadStartedOnACertificateFailure shows it).
  stage_ = Failing{StandIn{CertificateInvalid{event.problems}, event.address}};
  return {{}, /*failure_handled=*/true};  // no page of the engine's, and no exception to allow
}

Answer Machine::On(const ProcessEnded& event) {
  switch (event.why) {
    case ProcessEnd::EndedByLayer:
      return {};  // whoever ended it shows what comes next
    case ProcessEnd::Crashed:
      return ShowInstead(StandIn{ProcessCrashed{}, OriginalShown(event.view_address)});
    case ProcessEnd::MemoryExceeded:
      return ShowInstead(StandIn{MemoryExceeded{}, OriginalShown(event.view_address)});
  }
  return {};
}

Answer Machine::On(const CertificateChecked& event) {
  auto* checking = std::get_if<Checking>(&stage_);
  if (!checking) return {};
  std::string address = std::move(checking->address);  // the check goes with its stage
  if (event.problems == 0) return Ask(WebPage{}, LoadAddress{std::move(address)}, /*second_try=*/true);
  const StandIn stand_in{CertificateInvalid{event.problems}, std::move(address)};
  return Ask(stand_in, ShowStandIn{stand_in});
}

Answer Machine::On(const Unanswered& event) { return ShowInstead(StandIn{NotResponding{}, event.original}); }

Answer Machine::On(const Navigate& command) { return Ask(WebPage{}, LoadAddress{command.address}); }

Answer Machine::On(const ShowMarkup& command) { return Ask(command.markup, LoadMarkup{command.markup}); }

Answer Machine::On(const ShowNotAnAddress& command) { return ShowInstead(StandIn{NotAnAddress{}, command.typed}); }

Answer Machine::On(const Reload&) {
  // Markup: WebKitGTK 2.50 reloads a document given as a string as an empty page, or as its
  // base address (BareView.WebKitReloadsMarkupAsAnEmptyPage shows it). A stand-in: the view no
  // longer has the page it stands for.
  if (const auto* markup = std::get_if<Markup>(&shown_)) return Ask(*markup, LoadMarkup{*markup});
  if (const auto* stand_in = std::get_if<StandIn>(&shown_)) {
    // Words typed are no address to load: they are shown again.
    if (std::holds_alternative<NotAnAddress>(stand_in->reason)) return ShowInstead(*stand_in);
    return AskFor(stand_in->original);
  }
  return Ask(WebPage{}, ReloadView{});
}

Answer Machine::On(const GoToHistoryItem& command) { return Ask(WebPage{}, LoadHistoryItem{command.item}); }

Answer Machine::On(const OpenInView& command) { return Ask(WebPage{}, LoadRequest{command.request}); }

Answer Machine::On(const Stop& command) {
  stage_ = Idle{};  // nothing is to show once the stopped load ends
  // A page whose script holds its process heeds no stop: where the process does not answer,
  // the page is ended, and a page saying so shows in its place.
  return {{StopLoading{}, ProbeProcess{OriginalShown(command.view_address)}}};
}

Answer Machine::Ask(Page page, Action action, bool second_try) {
  stage_ = Asked{std::move(page), second_try};
  return {{std::move(action)}};
}

Answer Machine::AskFor(const Original& original) {
  if (const auto* markup = std::get_if<Markup>(&original)) return Ask(*markup, LoadMarkup{*markup});
  const auto* address = std::get_if<std::string>(&original);
  return Ask(WebPage{}, LoadAddress{address ? *address : ""});
}

Answer Machine::ShowInstead(StandIn stand_in) {
  shown_ = stand_in;
  return Ask(stand_in, ShowStandIn{stand_in});
}

Original Machine::OriginalShown(const std::string& view_address) const {
  if (const auto* stand_in = std::get_if<StandIn>(&shown_)) return stand_in->original;
  if (const auto* markup = std::get_if<Markup>(&shown_)) return *markup;
  return view_address;
}

}  // namespace tk::loading
