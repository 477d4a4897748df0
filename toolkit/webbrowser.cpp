#include "toolkit/webbrowser.h"

#include <cstdint>
#include <utility>

#include "toolkit/address.h"
#include "toolkit/certificates.h"
#include "toolkit/classes.h"
#include "toolkit/downloads.h"
#include "toolkit/webengine.h"
#include "toolkit/webpages.h"

namespace tk {
namespace {

[[maybe_unused]] const bool kRegistered = RegisterComponentClass<TWebBrowser>();

// A page's web processes holding more than this of their own (what pages allocated) are heavy:
// WebKitGTK 2.50 keeps such memory for long after the page is left, whatever its cache and
// memory-pressure settings say, so a command leaving such a page runs on a fresh process.
constexpr std::uint64_t kHeavyPageBytes = std::uint64_t{512} << 20;

constexpr char16_t kHowToLeaveFullScreen[] = u"Press Esc to leave full screen";

GtkWidget* NewView(WebKitWebContext* context) {
  GtkWidget* view = webkit_web_view_new_with_context(context);
  // WebKitGTK 2.50 drawing with GL leaves the top rows of a view that reaches past the bottom
  // of its window undrawn, as a control laid out to the form's exact coordinates may
  // (ComposedView.WebKitLeavesTheTopRowsOfAViewReachingPastItsWindowUndrawn shows it). Drawing
  // without it shows the page from its first row, and also starts faster and smaller where the
  // GL is a software one.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return view;
}

}  // namespace

TWebBrowser::TWebBrowser(Component* owner)
    : Control(owner, NewView(SharedWebContext())),
      watch_(WEBKIT_WEB_VIEW(Widget()), [this] { return View(); }) {
  WebKitWebView* view = View();
  Connect<&TWebBrowser::LoadChanged>(view, "load-changed", this);
  Connect<&TWebBrowser::LoadFailed>(view, "load-failed", this);
  Connect<&TWebBrowser::WebProcessTerminated>(view, "web-process-terminated", this);
  Connect<&TWebBrowser::CertificateFailed>(view, "load-failed-with-tls-errors", this);
  Connect<&TWebBrowser::NewWindowRequested>(view, "create", this);
  DownloadWhatCannotBeShown(view);
  Connect<&TWebBrowser::ScriptDialog>(view, "script-dialog", this);
  Connect<&TWebBrowser::PrintRequested>(view, "print", this);
  Connect<&TWebBrowser::UserActed>(view, "button-press-event", this);
  Connect<&TWebBrowser::UserActed>(view, "key-press-event", this);
  Connect<&TWebBrowser::FullScreenEntered>(view, "enter-fullscreen", this);
  Connect<&TWebBrowser::FullScreenLeft>(view, "leave-fullscreen", this);
}

TWebBrowser::~TWebBrowser() {
  FullScreenLeft();
  // A page whose script holds its process would keep it running for seconds after the program
  // has gone (WebKit's own watchdog ends it after 10 s): it ends with its view.
  if (WebKitWebView* view = View()) webkit_web_view_terminate_web_process(view);
}

WebKitWebView* TWebBrowser::View() const {
  GtkWidget* widget = Widget();
  return widget ? WEBKIT_WEB_VIEW(widget) : nullptr;
}

void TWebBrowser::Navigate(const UString& URL) {
  WebKitWebView* view = View();
  if (!view) return;
  const std::optional<std::string> address = WebAddressOf(URL);
  if (!address) return;
  Command([this, address = *address] { LoadAddress(address); });
}

void TWebBrowser::GoBack() {
  WebKitWebView* view = View();
  if (!view || !webkit_web_view_can_go_back(view)) return;
  GoToHistoryItem(webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view)));
}

void TWebBrowser::GoForward() {
  WebKitWebView* view = View();
  if (!view || !webkit_web_view_can_go_forward(view)) return;
  GoToHistoryItem(webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(view)));
}

void TWebBrowser::GoToHistoryItem(WebKitBackForwardListItem* item) {
  // The entry itself, not "one back": WebKit moves its place in the history when it starts
  // going there, so a command given again after its process ended would go one step too far.
  Command([this, item = RefPtr<WebKitBackForwardListItem>(item)] {
    Expect(WebPage{});
    webkit_web_view_go_to_back_forward_list_item(View(), item.get());
  });
}

void TWebBrowser::Reload() {
  if (!View()) return;
  Command([this] { ReloadShown(); });
}

void TWebBrowser::ReloadShown() {
  if (std::holds_alternative<WebPage>(shown_)) {
    Expect(WebPage{});
    webkit_web_view_reload(View());
  } else {
    // Markup: WebKitGTK 2.50 reloads a document given as a string as an empty page, or as its
    // base address (BareView.WebKitReloadsMarkupAsAnEmptyPage shows it). A stand-in: the view
    // no longer has the page it stands for.
    LoadOriginal(Original());
  }
}

void TWebBrowser::Stop() {
  WebKitWebView* view = View();
  if (!view) return;
  pending_.reset();  // nothing is to show once the stopped load ends
  check_.reset();
  webkit_web_view_stop_loading(view);
  // A page whose script holds its process heeds no stop: if the process does not answer, the
  // page is ended. Its address is taken now: the view forgets it with the process.
  watch_.Probe([this, original = Original()] {
    const std::string* address = std::get_if<std::string>(&original);
    ShowInstead(StoppedPage(address ? *address : ""), original);
  });
}

void TWebBrowser::LoadFromStrings(const UString& Content, const UString& BaseUrl) {
  if (!View()) return;
  Command([this, markup = Markup{ToUtf8(Content), ToUtf8(BaseUrl)}] { LoadMarkup(markup); });
}

void TWebBrowser::EvaluateJavaScript(const UString& JavaScript) {
  WebKitWebView* view = View();
  // No page, nothing to run it in; and a view that went before such a script ran would stay
  // alive (ScriptInAFreshView.WebKitKeepsTheViewsContextWhenTheViewGoesBeforeItsFirstScriptRan).
  if (!view || !webkit_web_view_get_uri(view)) return;
  const std::string script = ToUtf8(JavaScript);
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void TWebBrowser::Command(std::function<void()> start) {
  // Only where a process is up: the first page of all (at start-up) skips the look at /proc.
  if (watch_.ProcessUp() && WebProcessesOwnMemory() > kHeavyPageBytes) watch_.EndProcess();
  watch_.Command(std::move(start));
}

void TWebBrowser::ShowInstead(std::string html, std::variant<std::string, Markup> original) {
  shown_ = StandIn{std::move(html), std::move(original)};
  LoadStandIn(std::get<StandIn>(shown_));
}

void TWebBrowser::Expect(Page page) {
  check_.reset();
  pending_ = PendingPage{PendingPage::Stage::Asked, std::move(page), "", false};
}

void TWebBrowser::CheckCertificate(const std::string& address) {
  pending_->stage = PendingPage::Stage::Checking;
  check_ = std::make_unique<CertificateCheck>(address, [this, address](GTlsCertificateFlags problems) {
    if (!View()) return;
    if (problems) {
      LoadStandIn(StandIn{CertificatePage(address, problems), address});
    } else {
      LoadAgain(address);
    }
  });
}

void TWebBrowser::LoadAgain(std::string address) {
  LoadAddress(address);
  pending_->again = true;
}

void TWebBrowser::LoadMarkup(const Markup& markup) {
  Expect(markup);
  webkit_web_view_load_html(View(), markup.content.c_str(), markup.base_url.empty() ? nullptr : markup.base_url.c_str());
}

void TWebBrowser::LoadStandIn(const StandIn& stand_in) {
  Expect(stand_in);
  const std::string* address = std::get_if<std::string>(&stand_in.original);
  webkit_web_view_load_alternate_html(View(), stand_in.html.c_str(),
                                      address && !address->empty() ? address->c_str() : "about:blank", nullptr);
}

void TWebBrowser::LoadAddress(const std::string& address) {
  Expect(WebPage{});
  webkit_web_view_load_uri(View(), address.c_str());
}

void TWebBrowser::LoadOriginal(const std::variant<std::string, Markup>& original) {
  if (const auto* markup = std::get_if<Markup>(&original)) {
    LoadMarkup(*markup);
  } else {
    LoadAddress(std::get<std::string>(original));
  }
}

std::variant<std::string, TWebBrowser::Markup> TWebBrowser::Original() const {
  if (const auto* stand_in = std::get_if<StandIn>(&shown_)) return stand_in->original;
  if (const auto* markup = std::get_if<Markup>(&shown_)) return *markup;
  const char* uri = webkit_web_view_get_uri(View());
  return std::string(uri ? uri : "");
}

void TWebBrowser::LoadChanged(WebKitLoadEvent event) {
  using Stage = PendingPage::Stage;
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      if (pending_ && pending_->stage == Stage::Asked) pending_->stage = Stage::Started;
      break;
    case WEBKIT_LOAD_COMMITTED:
      user_acted_ = false;  // a new document: the user has not acted in it yet
      // A load the layer did not ask for (a link, a script, a redirect of the engine's own)
      // shows a page from the web.
      if (pending_ && pending_->stage == Stage::Started) {
        shown_ = std::move(pending_->page);
        pending_.reset();
      } else {
        shown_ = WebPage{};
      }
      break;
    case WEBKIT_LOAD_FINISHED:
      // The end of a load that a newer one replaced says nothing of the newer one.
      if (!pending_ || webkit_web_view_is_loading(View())) break;
      if (pending_->stage == Stage::AfterFailedLoad) {
        if (const auto* stand_in = std::get_if<StandIn>(&pending_->page)) {
          LoadStandIn(*stand_in);
        } else if (HasCertificate(pending_->address)) {
          CheckCertificate(pending_->address);
        } else {
          LoadAgain(pending_->address);
        }
      } else if (pending_->stage == Stage::Started) {
        pending_.reset();  // stopped or failed before it showed anything
      }
      break;
    default:
      break;
  }
}

gboolean TWebBrowser::LoadFailed(WebKitLoadEvent, char* uri, GError* error) {
  // WebKitGTK 2.50 now and then reports a load that fails on its certificate as cancelled, and
  // shows a page of its own saying so (BareView.WebKitReportsACertificateFailureAsCancelled
  // shows it: about one time in twenty, more on a busy machine, and asking again can meet the
  // same). Nobody cancelled it (Stop and new loads leave nothing pending): once the load has
  // ended, the server's certificate is checked outside the engine, and a page naming its
  // problems shows; where it has none, the page is asked for once more.
  using Stage = PendingPage::Stage;
  const bool ours = pending_ && pending_->stage == Stage::Started && std::holds_alternative<WebPage>(pending_->page);
  if (!ours || pending_->again || !uri || !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return FALSE;
  pending_ = PendingPage{Stage::AfterFailedLoad, WebPage{}, uri, false};
  return TRUE;  // no page of WebKit's: the load is asked for again once this one has ended
}

void TWebBrowser::WebProcessTerminated(WebKitWebProcessTerminationReason reason) {
  // Ended by the layer: whoever ended it shows what comes next.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !View()) return;
  FullScreenLeft();
  const auto original = Original();
  const std::string* address = std::get_if<std::string>(&original);
  const std::string shown_address = address ? *address : "";
  ShowInstead(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? MemoryPage(shown_address) : CrashPage(shown_address),
              original);
}

gboolean TWebBrowser::ScriptDialog(WebKitScriptDialog* dialog) {
  // "Leave this page?" while the user's own command leaves it: the command is the answer.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ||
      !watch_.CommandPending())
    return FALSE;  // WebKit's own dialog, in the view
  webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  return TRUE;
}

gboolean TWebBrowser::PrintRequested(WebKitPrintOperation*) {
  // WebKit's print box is modal, and a page printing in a loop opens box after box: a page
  // prints only in answer to a click or key of the user's in it, once for each.
  return std::exchange(user_acted_, false) ? FALSE : TRUE;
}

gboolean TWebBrowser::UserActed(GdkEvent*) {
  user_acted_ = true;
  return FALSE;  // the page gets the event as usual
}

gboolean TWebBrowser::FullScreenEntered() {
  FullScreenHost* host = FullScreenHostOf(*this);
  if (!host) return FALSE;  // WebKit's own: the window goes full screen as it is
  full_screen_host_ = host;
  host->EnterFullScreen(*this, kHowToLeaveFullScreen);
  return TRUE;
}

gboolean TWebBrowser::FullScreenLeft() {
  FullScreenHost* host = std::exchange(full_screen_host_, nullptr);
  if (!host) return FALSE;
  host->LeaveFullScreen();
  return TRUE;
}

gboolean TWebBrowser::CertificateFailed(char* uri, GTlsCertificate*, GTlsCertificateFlags errors) {
  // Shown once the failed load has ended: in WebKitGTK 2.50 a load started from inside this
  // signal is now and then cancelled by the failing one (a race, about one time in seven here;
  // BareView.WebKitCancelsALoadStartedOnACertificateFailure shows it).
  const std::string address = uri ? uri : "";
  pending_ = PendingPage{PendingPage::Stage::AfterFailedLoad, StandIn{CertificatePage(address, errors), address}, "", false};
  return TRUE;  // handled: the page is not shown, and there is no exception to allow
}

GtkWidget* TWebBrowser::NewWindowRequested(WebKitNavigationAction* action) {
  // There is one view: what a click would open elsewhere opens here. Without a click it is a
  // pop-up, and stays blocked.
  if (webkit_navigation_action_is_user_gesture(action)) {
    Expect(WebPage{});
    webkit_web_view_load_request(View(), webkit_navigation_action_get_request(action));
  }
  return nullptr;
}

}  // namespace tk
