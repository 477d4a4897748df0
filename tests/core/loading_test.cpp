// The web view's loading machine, told stories as the engine and the user tell them: each step
// is an event and the answer it must get. The engine's races seen so far are stories here.
#include "toolkit/core/loading.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tk::loading {

// What an answer asks for, readable in a failure.
void PrintTo(const Answer& answer, std::ostream* out) {
  // An original is either an address or markup, so when get_if finds no string, the get of Markup
  // cannot throw.
  auto original = [](const Original& o) {
    const auto* address = std::get_if<std::string>(&o);
    return address ? *address : "markup " + std::get<Markup>(o).content;
  };
  // Indexed by the position of the reason in its variant, so the order here must be the order of
  // the alternatives there. A reason added to the variant needs its words at the same place, or
  // the index runs past the end.
  static const char* const kReasons[] = {"crashed",     "memory",      "not responding",
                                         "certificate", "load failed", "not an address"};
  // One overload per action, as std::visit requires. Actions that carry an engine object print
  // only their kind, since a pointer would tell a reader nothing.
  struct Text {
    // A reference to the lambda above, which outlives the visits below.
    decltype(original)& of;
    std::string operator()(const LoadAddress& a) const { return "LoadAddress " + a.address; }
    std::string operator()(const LoadMarkup& a) const { return "LoadMarkup " + a.markup.content; }
    std::string operator()(const ShowStandIn& a) const {
      return std::string("ShowStandIn ") + kReasons[a.stand_in.reason.index()] + " for " + of(a.stand_in.original);
    }
    std::string operator()(const ReloadView&) const { return "ReloadView"; }
    std::string operator()(const LoadHistoryItem&) const { return "LoadHistoryItem"; }
    std::string operator()(const LoadRequest&) const { return "LoadRequest"; }
    std::string operator()(const StopLoading&) const { return "StopLoading"; }
    std::string operator()(const ProbeProcess& a) const { return "ProbeProcess for " + of(a.original); }
  };
  *out << "{";
  for (const Action& action : answer.actions) *out << " " << std::visit(Text{original}, action) << ";";
  *out << (answer.failure_handled ? " failure handled }" : " }");
}

}  // namespace tk::loading

namespace {

using namespace tk::loading;
using tk::LoadErrorClass;

const std::string kPage = "http://a.example/page";
const std::string kOther = "http://a.example/other";
const std::string kSecure = "https://s.example/page";
// Markup has no address of its own; the engine reports about:blank for it in the stories below, so
// the machine has to remember the markup itself.
const Markup kMarkup{"<p>start page</p>", ""};
constexpr GTlsCertificateFlags kProblems = G_TLS_CERTIFICATE_UNKNOWN_CA;

const Answer kNothing;
// Nothing to do now, but the engine must not show its own error: the machine has taken the failure
// over and acts on a later event, usually the end of the load.
const Answer kHandled{{}, true};
// Actions with the failure not marked as handled, which is what commands and the end of a load are
// answered with.
Answer Do(std::vector<Action> actions) { return {std::move(actions)}; }

// The page for a certificate with kProblems, standing for the address that Reload will load again.
StandIn CertificatePageFor(const std::string& address) { return {CertificateInvalid{kProblems}, address}; }

struct Step {
  Event event;
  Answer answer;
};
using Steps = std::vector<Step>;

Steps operator+(Steps first, const Steps& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// The load in progress starts, commits and ends: nothing to do on the way.
const Steps kLoadShows = {{Started{}, kNothing}, {Committed{}, kNothing}, {Finished{}, kNothing}};

// The certificate checks a machine starts: for which address, and whether each is still held.
struct Checks {
  // Destroying a pending check is how the machine cancels it, so the destructor is where the test
  // sees it let go.
  class Check : public PendingCheck {
   public:
    // Keeps the vector and an index rather than a reference to the element, because a later
    // push_back may move the elements. The vector must outlive the check.
    Check(std::vector<bool>& held, std::size_t index) : held_(held), index_(index) {}
    ~Check() override { held_[index_] = false; }

   private:
    std::vector<bool>& held_;
    std::size_t index_;
  };

  // The checker captures this, and the checks it makes write into held when destroyed. A Checks
  // must therefore stay where it is and outlive the machine that uses it. No check answers by
  // itself; a story feeds CertificateChecked when it wants an answer.
  Machine::CertificateChecker Checker() {
    return [this](const std::string& address) {
      asked.push_back(address);
      held.push_back(true);
      // The new entry has just been appended, so its index is the size less one: 0 for the first
      // check.
      return std::make_unique<Check>(held, held.size() - 1);
    };
  }

  std::vector<std::string> asked;
  // Runs parallel to asked: entry i says whether the check for address i is still held.
  std::vector<bool> held;
};

struct Story {
  const char* name;
  Steps steps;
};

// Feeds the steps in order to a machine the caller owns, so the caller can go on with it
// afterwards in the state the story left.
void Tell(const Story& story, Machine& machine) {
  SCOPED_TRACE(story.name);
  for (std::size_t i = 0; i < story.steps.size(); ++i)
    EXPECT_EQ(machine.Feed(story.steps[i].event), story.steps[i].answer) << "step " << i + 1;
}

void Tell(const std::vector<Story>& stories) {
  for (const Story& story : stories) {
    // Declared before the machine and so destroyed after it: a check still pending at the end of a
    // story clears its flag in a vector that still exists.
    Checks checks;
    Machine machine(checks.Checker());
    Tell(story, machine);
  }
}

// Adopt takes over the one reference g_object_new returns, so the object is freed with its last
// holder. Any GObject will do, as the machine only hands it back in its answer.
EngineObject NewEngineObject() { return {tk::RefPtr<GObject>::Adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)))}; }

// What Reload does depends on what was last shown, not on the last command. Markup has to be
// loaded again from the machine's copy; an address or a history entry is left to the engine's own
// reload.
TEST(Loading, CommandsAskForWhatTheyNameAndReloadLoadsWhatIsShownAgain) {
  const EngineObject item = NewEngineObject(), request = NewEngineObject();
  // In the story of the link, the first kLoadShows is the markup's and the second has no command
  // before it, so it is a load the page started. From its commit on the markup is no longer what
  // is shown, and Reload becomes ReloadView.
  Tell({
      {"an address",
       Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})}} + kLoadShows + Steps{{Reload{}, Do({ReloadView{}})}}},
      // WebKitGTK reloads markup as an empty page (BareView.WebKitReloadsMarkupAsAnEmptyPage).
      {"markup", Steps{{ShowMarkup{kMarkup}, Do({LoadMarkup{kMarkup}})}} + kLoadShows +
                     Steps{{Reload{}, Do({LoadMarkup{kMarkup}})}}},
      {"a page a link led to from markup", Steps{{ShowMarkup{kMarkup}, Do({LoadMarkup{kMarkup}})}} + kLoadShows +
                                               kLoadShows + Steps{{Reload{}, Do({ReloadView{}})}}},
      {"a history entry", Steps{{GoToHistoryItem{item}, Do({LoadHistoryItem{item}})}} + kLoadShows +
                              Steps{{Reload{}, Do({ReloadView{}})}}},
      {"a new window asked for by a click", Steps{{OpenInView{request}, Do({LoadRequest{request}})}}},
      {"nothing yet", Steps{{Reload{}, Do({ReloadView{}})}}},
  });
}

// Reports name no command, so the machine has to tell from their order which load they belong to.
// A commit counts for a command only after a Started that followed that command.
TEST(Loading, TheEnginesLateReportsOfAnEarlierLoadChangeNothingOfTheCommandInHand) {
  // In the first story the commit comes right after ShowMarkup with no Started between, so it is
  // the reload's. Were it taken for the markup's, the load that follows would look like one the
  // page started, and Reload would give ReloadView instead of the markup. Finished with
  // still_loading set is the end of a replaced load while a newer one runs; it neither settles the
  // newer load nor brings up a waiting certificate page.
  Tell({
      // webwatch.cpp, ProcessWatch::LoadChanged: the reload's commit after the next command.
      {"a commit after a command is the load before it's",
       Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})}} + kLoadShows +
           Steps{{Reload{}, Do({ReloadView{}})},
                 {Started{}, kNothing},
                 {ShowMarkup{kMarkup}, Do({LoadMarkup{kMarkup}})},
                 {Committed{}, kNothing}} +
           kLoadShows + Steps{{Reload{}, Do({LoadMarkup{kMarkup}})}}},
      {"the end of a replaced load says nothing of the newer one",
       Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
             {Started{}, kNothing},
             {ShowMarkup{kMarkup}, Do({LoadMarkup{kMarkup}})},
             {Started{}, kNothing},
             {Finished{.still_loading = true}, kNothing},
             {Committed{}, kNothing},
             {Finished{}, kNothing},
             {Reload{}, Do({LoadMarkup{kMarkup}})}}},
      {"the end of a replaced load leaves the certificate page to the failed load's end",
       Steps{{Navigate{kSecure}, Do({LoadAddress{kSecure}})},
             {Started{}, kNothing},
             {CertificateFailed{kSecure, kProblems}, kHandled},
             {Finished{.still_loading = true}, kNothing},
             {Finished{}, Do({ShowStandIn{CertificatePageFor(kSecure)}})}}},
  });
}

// The page is never loaded from inside the failure report. The failure is answered as handled, and
// the page follows at Finished, or at the check's answer when the engine only said cancelled.
TEST(Loading, ACertificateThatDoesNotVerifyGivesWayToAPageNamingItsProblemsOnceTheLoadHasEnded) {
  // The https load up to the point where its failure is due; the stories differ in how that
  // failure is reported.
  const Steps load_refused = {{Navigate{kSecure}, Do({LoadAddress{kSecure}})}, {Started{}, kNothing}};
  // A bare cancel of an https load may hide a certificate failure, so the machine starts a check
  // and waits. Finished gives nothing here because the answer is still to come.
  const Steps reported_cancelled =
      load_refused + Steps{{Failed{kSecure, /*cancelled=*/true}, kHandled}, {Finished{}, kNothing}};
  // A check without problems, flags 0, means the cancel had another cause, so the address is
  // loaded once more. The second cancel in a row is left to the engine, which keeps this from
  // going round without end. An http address has no certificate to check, so its second try starts
  // at Finished without waiting for a check.
  Tell({
      // Started from inside the failure, WebKitGTK now and then cancels the page
      // (BareView.WebKitCancelsALoadStartedOnACertificateFailure).
      {"reported as such", load_refused +
                               Steps{{CertificateFailed{kSecure, kProblems}, kHandled},
                                     {Finished{}, Do({ShowStandIn{CertificatePageFor(kSecure)}})}} +
                               kLoadShows + Steps{{Reload{}, Do({LoadAddress{kSecure}})}}},
      {"reported as such, then left for another page before the failed load ended",
       load_refused + Steps{{CertificateFailed{kSecure, kProblems}, kHandled},
                            {Navigate{kPage}, Do({LoadAddress{kPage}})},
                            {Finished{}, kNothing}}},
      // BareView.WebKitReportsACertificateFailureAsCancelled: the layer checks it itself.
      {"reported as cancelled",
       reported_cancelled + Steps{{CertificateChecked{kProblems}, Do({ShowStandIn{CertificatePageFor(kSecure)}})}}},
      {"reported as cancelled, and verified by the check: asked for once more; a second cancel is real",
       reported_cancelled + Steps{{CertificateChecked{GTlsCertificateFlags(0)}, Do({LoadAddress{kSecure}})},
                                  {Started{}, kNothing},
                                  {Failed{kSecure, true}, kNothing}}},
      {"reported as cancelled, and as a certificate failure the second time",
       reported_cancelled + Steps{{CertificateChecked{GTlsCertificateFlags(0)}, Do({LoadAddress{kSecure}})},
                                  {Started{}, kNothing},
                                  {CertificateFailed{kSecure, kProblems}, kHandled},
                                  {Finished{}, Do({ShowStandIn{CertificatePageFor(kSecure)}})}}},
      {"an http address reported as cancelled: asked for once more, and only once",
       Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
             {Started{}, kNothing},
             {Failed{kPage, true}, kHandled},
             {Finished{}, Do({LoadAddress{kPage}})},
             {Started{}, kNothing},
             {Failed{kPage, true}, kNothing}}},
  });
}

// The answer expected for these failures is kNothing, which leaves them to the engine. A retry or
// a page of the machine's own would bring back a load that the user stopped, a command replaced or
// the page itself started.
TEST(Loading, AFailureThatIsNotOfALoadOfOursInProgressIsTheEnginesToShow) {
  const Steps page_shown = Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})}} + kLoadShows;
  // A cancel can be told in two ways: by the cancelled flag, which may lead to a retry, or by the
  // class Cancelled with the flag off, which does not. The class Certificate gives no page either,
  // since CertificateFailed brings it. In the markup story the failed markup never committed, so
  // the next load counts as the page's own and Reload asks for ReloadView, not for the markup.
  Tell({
      {"the load Stop stopped", Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
                                      {Started{}, kNothing},
                                      {Stop{kPage}, Do({StopLoading{}, ProbeProcess{kPage}})},
                                      {Failed{kPage, true}, kNothing}}},
      {"the load a command replaced", Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
                                            {Started{}, kNothing},
                                            {Navigate{kOther}, Do({LoadAddress{kOther}})},
                                            {Failed{kPage, true}, kNothing}}},
      {"a load the page started", page_shown + Steps{{Started{}, kNothing}, {Failed{kOther, true}, kNothing}}},
      // Ended before it showed anything: what loads next is the page's own doing.
      {"markup's", Steps{{ShowMarkup{kMarkup}, Do({LoadMarkup{kMarkup}})},
                         {Started{}, kNothing},
                         {Failed{"about:blank", true}, kNothing},
                         {Finished{}, kNothing}} +
                       kLoadShows + Steps{{Reload{}, Do({ReloadView{}})}}},
      {"a load with no address",
       Steps{{Navigate{""}, Do({LoadAddress{""}})}, {Started{}, kNothing}, {Failed{"", true}, kNothing}}},
      // Stop in WebKit's words, a download taking the load over, a certificate (whose page comes
      // with its own report).
      {"a cancel reported by the engine", Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
                                                {Started{}, kNothing},
                                                {Failed{kPage, false, LoadErrorClass::Cancelled}, kNothing},
                                                {Finished{}, kNothing}}},
      {"a certificate failure", Steps{{Navigate{kSecure}, Do({LoadAddress{kSecure}})},
                                      {Started{}, kNothing},
                                      {Failed{kSecure, false, LoadErrorClass::Certificate}, kNothing},
                                      {Finished{}, kNothing}}},
  });
}

// A failure with a class that can be explained is handled in two steps: the failure is taken over
// when reported, and its page is shown at the Finished that follows. Any command or Stop between
// the two drops the page.
TEST(Loading, AFailedLoadGivesWayToAPageExplainingItOnceItHasEndedAndReloadTriesAgain) {
  const Steps page_shown = Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})}} + kLoadShows;
  // The engine's message goes unchanged from Failed into the page's reason, next to the class.
  const StandIn refused{LoadFailed{LoadErrorClass::Refused, "Connection refused"}, kPage};
  // The story that uses this gives Failed no message, so the text is empty and the class alone has
  // to explain the failure.
  const StandIn no_host{LoadFailed{LoadErrorClass::NoSuchHost, ""}, kOther};
  // The page stands for the address that failed, not the one shown before: after the link to
  // kOther fails on kPage, Reload loads kOther. It is a LoadAddress and not a ReloadView, because
  // the engine's reload would concern the explaining page. If that load fails again, the same two
  // steps run again and give the same page.
  Tell({
      {"a command's", Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
                            {Started{}, kNothing},
                            {Failed{kPage, false, LoadErrorClass::Refused, "Connection refused"}, kHandled},
                            {Finished{}, Do({ShowStandIn{refused}})}} +
                          kLoadShows + Steps{{Reload{}, Do({LoadAddress{kPage}})}}},
      {"a link's", page_shown +
                       Steps{{Started{}, kNothing},
                             {Failed{kOther, false, LoadErrorClass::NoSuchHost}, kHandled},
                             {Finished{}, Do({ShowStandIn{no_host}})}} +
                       kLoadShows + Steps{{Reload{}, Do({LoadAddress{kOther}})}}},
      {"the load before a command on its way", Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
                                                     {Started{}, kNothing},
                                                     {Navigate{kOther}, Do({LoadAddress{kOther}})},
                                                     {Failed{kPage, false, LoadErrorClass::Refused}, kNothing},
                                                     {Finished{.still_loading = true}, kNothing}}},
      {"left for another page before the failed load ended",
       Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
             {Started{}, kNothing},
             {Failed{kPage, false, LoadErrorClass::TimedOut}, kHandled},
             {Navigate{kOther}, Do({LoadAddress{kOther}})},
             {Finished{}, kNothing}}},
      {"stopped before the failed load ended", Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
                                                     {Started{}, kNothing},
                                                     {Failed{kPage, false, LoadErrorClass::ResetOrClosed}, kHandled},
                                                     {Stop{kPage}, Do({StopLoading{}, ProbeProcess{kPage}})},
                                                     {Finished{}, kNothing}}},
      {"the reload of the explaining page failing again",
       Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})},
             {Started{}, kNothing},
             {Failed{kPage, false, LoadErrorClass::Refused, "Connection refused"}, kHandled},
             {Finished{}, Do({ShowStandIn{refused}})}} +
           kLoadShows +
           Steps{{Reload{}, Do({LoadAddress{kPage}})},
                 {Started{}, kNothing},
                 {Failed{kPage, false, LoadErrorClass::Refused, "Connection refused"}, kHandled},
                 {Finished{}, Do({ShowStandIn{refused}})}}},
  });
}

// No load is tried and so no failure comes first: the command itself is answered with the page.
// Reload cannot load words as an address, so it shows the same page again.
TEST(Loading, WordsTypedShowAPageSayingSoAndReloadShowsItAgain) {
  const StandIn words{NotAnAddress{}, std::string("python tutorial")};
  Tell({{"typed words", Steps{{ShowNotAnAddress{"python tutorial"}, Do({ShowStandIn{words}})}} + kLoadShows +
                            Steps{{Reload{}, Do({ShowStandIn{words}})}}}});
}

// Here the page is shown at once, in the answer to ProcessEnded, as there is no failed load whose
// end has to be waited for.
TEST(Loading, APageWhoseProcessEndsGivesWayToAStandInAndReloadLoadsItsOriginal) {
  const Steps page_shown = Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})}} + kLoadShows;
  const Steps markup_shown = Steps{{ShowMarkup{kMarkup}, Do({LoadMarkup{kMarkup}})}} + kLoadShows;
  // The same reason over two originals, an address and markup, so that Reload can be seen to bring
  // back either.
  const StandIn crashed_page{ProcessCrashed{}, kPage}, crashed_markup{ProcessCrashed{}, kMarkup};
  // For markup the engine reports about:blank, and the original comes from the machine's memory.
  // When the process of a StandIn ends as well, the new one stands for the same markup, so they
  // never stack up and one Reload leads back. Reload works this way from the moment the page is
  // asked for, before it has committed. A process the layer ended itself changes nothing, and
  // Reload stays a ReloadView.
  Tell({
      {"a page from the web", page_shown +
                                  Steps{{ProcessEnded{ProcessEnd::Crashed, kPage}, Do({ShowStandIn{crashed_page}})}} +
                                  kLoadShows + Steps{{Reload{}, Do({LoadAddress{kPage}})}}},
      {"past the memory limit", page_shown + Steps{{ProcessEnded{ProcessEnd::MemoryExceeded, kPage},
                                                    Do({ShowStandIn{{MemoryExceeded{}, kPage}}})}}},
      {"markup", markup_shown +
                     Steps{{ProcessEnded{ProcessEnd::Crashed, "about:blank"}, Do({ShowStandIn{crashed_markup}})}} +
                     kLoadShows + Steps{{Reload{}, Do({LoadMarkup{kMarkup}})}}},
      {"a stand-in: it stands for the same original",
       markup_shown + Steps{{ProcessEnded{ProcessEnd::Crashed, "about:blank"}, Do({ShowStandIn{crashed_markup}})}} +
           kLoadShows + Steps{{ProcessEnded{ProcessEnd::Crashed, "about:blank"}, Do({ShowStandIn{crashed_markup}})}}},
      {"Reload before the stand-in shows",
       page_shown + Steps{{ProcessEnded{ProcessEnd::Crashed, kPage}, Do({ShowStandIn{crashed_page}})},
                          {Reload{}, Do({LoadAddress{kPage}})}}},
      {"ended by the layer, which shows what comes next",
       page_shown + Steps{{ProcessEnded{ProcessEnd::EndedByLayer, kPage}, kNothing}, {Reload{}, Do({ReloadView{}})}}},
  });
}

// Stop gives two actions in this order: the load is stopped first, then the process is asked for a
// sign of life. The page for a process that does not respond comes only with Unanswered.
TEST(Loading, StopAsksTheProcessForAnAnswerAndAPageThatGivesNoneGivesWayToAStandIn) {
  const StandIn not_responding{NotResponding{}, kPage};
  // The probe carries the original and not the address Stop was given: about:blank becomes
  // kMarkup, so that a page shown later could lead back to the markup. In the last story Stop also
  // drops the waiting certificate page, which is why Finished gives nothing.
  Tell({
      {"a page from the web", Steps{{Navigate{kPage}, Do({LoadAddress{kPage}})}} + kLoadShows +
                                  Steps{{Stop{kPage}, Do({StopLoading{}, ProbeProcess{kPage}})},
                                        {Unanswered{kPage}, Do({ShowStandIn{not_responding}})},
                                        {Reload{}, Do({LoadAddress{kPage}})}}},
      {"markup", Steps{{ShowMarkup{kMarkup}, Do({LoadMarkup{kMarkup}})}} + kLoadShows +
                     Steps{{Stop{"about:blank"}, Do({StopLoading{}, ProbeProcess{kMarkup}})}}},
      {"the certificate page waiting for the failed load's end is not shown",
       Steps{{Navigate{kSecure}, Do({LoadAddress{kSecure}})},
             {Started{}, kNothing},
             {CertificateFailed{kSecure, kProblems}, kHandled},
             {Stop{kSecure}, Do({StopLoading{}, ProbeProcess{kSecure}})},
             {Finished{}, kNothing}}},
  });
}

// The check of a certificate belongs to the stage that waits for it: whatever ends that stage
// cancels it, its own answer included; what leaves the stage as it is keeps it.
TEST(Loading, ACertificateCheckLastsAsLongAsTheStageWaitingForIt) {
  // Brings a machine to the stage where the load has ended as cancelled and the check is still
  // pending, the longest a check has to be kept.
  const Steps checking = {{Navigate{kSecure}, Do({LoadAddress{kSecure}})},
                          {Started{}, kNothing},
                          {Failed{kSecure, true}, kHandled},
                          {Finished{}, kNothing}};
  // Rows with false end the waiting: the answer itself, Stop, a new command, a crash, or a
  // certificate failure that makes the check needless. Rows with true are reports that leave it
  // alone, such as a Started or Failed that belongs to another load. An event new to the machine
  // belongs in one of the two groups.
  const struct {
    const char* what;
    Event event;
    bool held_after;
  } cases[] = {
      {"its answer", CertificateChecked{kProblems}, false},
      {"Stop", Stop{kSecure}, false},
      {"a command", Navigate{kPage}, false},
      {"markup", ShowMarkup{kMarkup}, false},
      {"a crash", ProcessEnded{ProcessEnd::Crashed, ""}, false},
      {"a certificate failure", CertificateFailed{kSecure, kProblems}, false},
      {"a load of the page's own", Started{}, true},
      {"a commit", Committed{}, true},
      {"a load's end", Finished{}, true},
      {"a failure", Failed{kOther, true}, true},
      {"a process the layer ended", ProcessEnded{ProcessEnd::EndedByLayer, ""}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Outside the block below, so that held can still be read once the machine is gone.
    Checks checks;
    {
      Machine machine(checks.Checker());
      Tell({"to the check", checking}, machine);
      // Exactly one check, for the address that failed; asserted because held[0] is read next.
      ASSERT_EQ(checks.asked, std::vector<std::string>{kSecure});
      // The answer is left aside on purpose; only what the event does to the check matters here.
      machine.Feed(c.event);
      EXPECT_EQ(checks.held[0], c.held_after);
    }
    // For the rows that kept the check, this shows that the machine owns it and cancels it when
    // destroyed. For the others the flag was already cleared.
    EXPECT_FALSE(checks.held[0]) << "the machine gone";
  }
}

}  // namespace
