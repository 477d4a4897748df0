#include "toolkit/web/webbrowser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/core/address.h"
#include "toolkit/core/certificates.h"
#include "toolkit/core/classes.h"
#include "toolkit/core/dryrun.h"
#include "toolkit/core/errorpages.h"
#include "toolkit/core/standinpages.h"
#include "toolkit/web/downloads.h"
#include "toolkit/web/trackerfilter.h"
#include "toolkit/web/webengine.h"

namespace tk {
namespace {

[[maybe_unused]] const bool kRegistered = RegisterComponentClass<TWebBrowser>();

// A page's web processes holding more than this of their own (what pages allocated) are heavy:
// WebKitGTK 2.50 keeps such memory for long after the page is left, whatever its cache and
// memory-pressure settings say (BareView.WebKitKeepsTheMemoryOfAPageLeftBehind shows it with no
// page cache), so a command leaving such a page runs on a fresh process.
constexpr std::uint64_t kHeavyPageBytes = std::uint64_t{512} << 20;

constexpr char16_t kHowToLeaveFullScreen[] = u"Press Esc to leave full screen";

GtkWidget* NewView() {
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedWebContext(),
                                            "user-content-manager", SharedContentManager(), nullptr));
  // WebKitGTK 2.50 drawing with GL leaves the top rows of a view that reaches past the bottom
  // of its window undrawn, as a control laid out to the form's exact coordinates may
  // (ComposedView.WebKitLeavesTheTopRowsOfAViewReachingPastItsWindowUndrawn shows it). Drawing
  // without it shows the page from its first row, and also starts faster and smaller where the
  // GL is a software one.
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  NoSpeculativeConnections(settings);
  // WebKit's own blocker drops a pop-up without a word: every window.open comes to "create"
  // instead, which blocks those without a click and says so (NewWindowRequested).
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  return view;
}

// The control's widget: the view, with the find bar and the zoom notice over it, in a window of
// its own as the view alone had, so that what the controls around it draw past their edges (a
// button's shadow) stays under the page.
GtkWidget* NewFrame(GtkWidget* view) {
  GtkWidget* frame = gtk_event_box_new();
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(frame), overlay);
  gtk_container_add(GTK_CONTAINER(overlay), view);
  gtk_widget_show(overlay);
  gtk_widget_show(view);
  return frame;
}

// A certificate check, held by the loading machine's stage that waits for it.
class HeldCheck : public loading::PendingCheck {
 public:
  HeldCheck(const std::string& address, std::function<void(GTlsCertificateFlags)> done)
      : check_(address, std::move(done)) {}

 private:
  CertificateCheck check_;
};

loading::ProcessEnd ProcessEndOf(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return loading::ProcessEnd::EndedByLayer;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return loading::ProcessEnd::MemoryExceeded;
    default:
      return loading::ProcessEnd::Crashed;
  }
}

loading::EngineObject EngineObjectOf(gpointer object) { return {RefPtr<GObject>(G_OBJECT(object))}; }

}  // namespace

// The calls that carry out each action of the loading machine.
struct TWebBrowser::ActionCalls {
  TWebBrowser& browser;
  WebKitWebView* view;

  void operator()(const loading::LoadAddress& action) const { webkit_web_view_load_uri(view, action.address.c_str()); }
  void operator()(const loading::LoadMarkup& action) const {
    const loading::Markup& markup = action.markup;
    const char* base = markup.base_url.empty() ? nullptr : markup.base_url.c_str();
    webkit_web_view_load_html(view, markup.content.c_str(), base);
  }
  void operator()(const loading::ShowStandIn& action) const {
    const std::string address = StandInAddress(action.stand_in);
    webkit_web_view_load_alternate_html(view, StandInHtml(action.stand_in).c_str(),
                                        address.empty() ? "about:blank" : address.c_str(), nullptr);
  }
  void operator()(const loading::ReloadView&) const { webkit_web_view_reload(view); }
  void operator()(const loading::LoadHistoryItem& action) const {
    webkit_web_view_go_to_back_forward_list_item(view, WEBKIT_BACK_FORWARD_LIST_ITEM(action.item.object.get()));
  }
  void operator()(const loading::LoadRequest& action) const {
    webkit_web_view_load_request(view, WEBKIT_URI_REQUEST(action.request.object.get()));
  }
  void operator()(const loading::StopLoading&) const { webkit_web_view_stop_loading(view); }
  void operator()(const loading::ProbeProcess& action) const {
    browser.watch_.Probe([self = &browser, original = action.original] { self->Feed(loading::Unanswered{original}); });
  }
};

TWebBrowser::TWebBrowser(Component* owner)
    : Control(owner, NewFrame(NewView())),
      loading_([this](const std::string& address) -> std::unique_ptr<loading::PendingCheck> {
        return std::make_unique<HeldCheck>(
            address, [this](GTlsCertificateFlags problems) { Feed(loading::CertificateChecked{problems}); });
      }),
      watch_(View(), [this] { return View(); }),
      closing_(View(), watch_),
      resubmission_(View(), watch_),
      printing_(View()),
      tools_([this] { return Overlay(); }, [this] { return View(); }),
      other_programs_(View()),
      focus_after_load_(Widget(), View()),
      page_menu_(View(), {[this] { GoBack(); }, [this] { GoForward(); }, [this] { Stop(); }, [this] { Reload(); }}),
      https_first_(View(), Overlay()) {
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
  Connect<&TWebBrowser::Scrolled>(view, "scroll-event", this);
  SendHistoryButtonsToWindow(GTK_WIDGET(view));
  signs_ = std::make_unique<PageSigns>(Overlay(), view,
                                       [this] { return !std::holds_alternative<loading::WebPage>(loading_.Shown()); });
}

TWebBrowser::~TWebBrowser() {
  FullScreenLeft();
  // A page whose script holds its process would keep it running after the program has gone,
  // until WebKitGTK 2.50's own watchdog ends it 10 s later
  // (BareProgram.WebKitLeavesAStuckPagesProcessRunningAfterItsProgramHasGone shows it): it ends
  // with its view.
  if (WebKitWebView* view = View()) webkit_web_view_terminate_web_process(view);
}

GtkOverlay* TWebBrowser::Overlay() const {
  GtkWidget* frame = Widget();
  GtkWidget* overlay = frame ? gtk_bin_get_child(GTK_BIN(frame)) : nullptr;
  return overlay ? GTK_OVERLAY(overlay) : nullptr;
}

WebKitWebView* TWebBrowser::View() const {
  GtkOverlay* overlay = Overlay();
  GtkWidget* view = overlay ? gtk_bin_get_child(GTK_BIN(overlay)) : nullptr;
  return view ? WEBKIT_WEB_VIEW(view) : nullptr;
}

void TWebBrowser::Navigate(const UString& URL) {
  Gate({Act::Navigate, this, URL}, [&] {
    const std::optional<std::string> address = WebAddressOf(URL);
    if (!View() || !address || other_programs_.Offer(*address)) return;
    focus_after_load_.LoadAsked();
    if (IsWords(ToUtf8(URL)))
      Command(loading::ShowNotAnAddress{ToUtf8(URL)});
    else
      Command(loading::Navigate{*address});
  });
}

void TWebBrowser::GoBack() {
  Gate({Act::GoBack, this}, [&] {
    WebKitWebView* view = View();
    if (!view || !webkit_web_view_can_go_back(view)) return;
    GoToHistoryItem(webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view)));
  });
}

void TWebBrowser::GoForward() {
  Gate({Act::GoForward, this}, [&] {
    WebKitWebView* view = View();
    if (!view || !webkit_web_view_can_go_forward(view)) return;
    GoToHistoryItem(webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(view)));
  });
}

void TWebBrowser::GoToHistoryItem(WebKitBackForwardListItem* item) {
  // The entry itself, not "one back": WebKit moves its place in the history when it starts
  // going there, so a command given again after its process ended would go one step too far.
  Command(loading::GoToHistoryItem{EngineObjectOf(item)});
}

void TWebBrowser::Reload() {
  Gate({Act::Reload, this}, [&] {
    if (View()) Command(loading::Reload{});
  });
}

void TWebBrowser::Stop() {
  Gate({Act::Stop, this}, [&] {
    filter_wait_.reset();  // a page still waiting for the tracker filter is not loaded after all
    https_first_.Stopped();
    if (!View()) return;
    signs_->Stopped();
    Feed(loading::Stop{ViewAddress()});
  });
}

void TWebBrowser::LoadFromStrings(const UString& Content, const UString& BaseUrl) {
  Gate({Act::LoadMarkup, this}, [&] {
    if (View()) Command(loading::ShowMarkup{{ToUtf8(Content), ToUtf8(BaseUrl)}});
  });
}

void TWebBrowser::EvaluateJavaScript(const UString& JavaScript) {
  Gate({Act::RunScript, this}, [&] {
    WebKitWebView* view = View();
    // No page, nothing to run it in; and a view that went before such a script ran would stay
    // alive (ScriptInAFreshView.WebKitKeepsTheViewsContextWhenTheViewGoesBeforeItsFirstScriptRan).
    if (!view || !webkit_web_view_get_uri(view)) return;
    const std::string script = ToUtf8(JavaScript);
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void TWebBrowser::Command(loading::Event command) {
  // A page asked for before the tracker filter is in place would load unfiltered: it waits for
  // the filter (a second or so after start). Markup is the program's own (the start page).
  if (!TrackerFilterSettled() && !std::holds_alternative<loading::ShowMarkup>(command)) {
    filter_wait_ = std::make_unique<SettledCall>([this, command] { Command(command); });
    return;
  }
  // Only where a process is up: the first page of all (at start-up) skips the look at /proc.
  if (watch_.ProcessUp() && WebProcessesOwnMemory() > kHeavyPageBytes) watch_.EndProcess();
  watch_.Command([this, command = std::move(command)] { Feed(command); });
}

loading::Answer TWebBrowser::Feed(loading::Event event) {
  loading::Answer answer = loading_.Feed(std::move(event));
  WebKitWebView* view = View();
  for (const loading::Action& action : answer.actions) {
    if (!view) break;
    // Told before the call: the engine can start the load inside it.
    if (!std::holds_alternative<loading::StopLoading>(action) && !std::holds_alternative<loading::ProbeProcess>(action))
      signs_->LoadAsked();
    std::visit(ActionCalls{*this, view}, action);
  }
  return answer;
}

PageSecurity TWebBrowser::Security() const { return signs_ ? signs_->Security() : PageSecurity::Local; }

bool TWebBrowser::Stoppable() const {
  WebKitWebView* view = View();
  return view && (webkit_web_view_is_loading(view) || watch_.CommandPending());
}

bool TWebBrowser::OpenPrintBox() { return View() && printing_.Run(); }

void TWebBrowser::AskToClose(std::function<void(bool may_close)> answer) {
  if (View())
    closing_.Ask(std::move(answer));
  else
    answer(true);
}

std::string TWebBrowser::ViewAddress() const {
  WebKitWebView* view = View();
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? uri : "";
}

void TWebBrowser::LoadChanged(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      Feed(loading::Started{});
      break;
    case WEBKIT_LOAD_COMMITTED:
      user_acted_ = false;  // a new document: the user has not acted in it yet
      Feed(loading::Committed{});
      break;
    case WEBKIT_LOAD_FINISHED: {
      WebKitWebView* view = View();
      tools_.PageLoaded();
      Feed(loading::Finished{view && webkit_web_view_is_loading(view)});
      break;
    }
    default:
      break;
  }
}

gboolean TWebBrowser::LoadFailed(WebKitLoadEvent, char* uri, GError* error) {
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  const char* domain = g_quark_to_string(error->domain);
  const LoadErrorClass error_class = ClassOfLoadError(domain ? domain : "", error->code);
  return Feed(loading::Failed{uri ? uri : "", cancelled, error_class, error->message}).failure_handled;
}

void TWebBrowser::WebProcessTerminated(WebKitWebProcessTerminationReason reason) {
  if (!View()) return;
  const loading::ProcessEnd why = ProcessEndOf(reason);
  if (why != loading::ProcessEnd::EndedByLayer) FullScreenLeft();  // the element went with the process
  Feed(loading::ProcessEnded{why, ViewAddress()});
}

gboolean TWebBrowser::ScriptDialog(WebKitScriptDialog* dialog) {
  // "Leave this page?" while the user's own command leaves it: the command is the answer.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ||
      !watch_.CommandPending())
    return FALSE;  // WebKit's own dialog, in the view
  webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  return TRUE;
}

gboolean TWebBrowser::PrintRequested(WebKitPrintOperation* operation) {
  // WebKit's print box is modal, and a page printing in a loop opens box after box: a page
  // prints only in answer to a click or key of the user's in it, once for each, and never while
  // a box is open.
  if (std::exchange(user_acted_, false)) printing_.Run(operation);
  return TRUE;  // the box, if any, has been shown and answered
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
  return Feed(loading::CertificateFailed{uri ? uri : "", errors}).failure_handled;
}

GtkWidget* TWebBrowser::NewWindowRequested(WebKitNavigationAction* action) {
  // There is one view: what a click would open elsewhere opens here. Without a click it is a
  // pop-up, and stays blocked.
  if (webkit_navigation_action_is_user_gesture(action))
    Feed(loading::OpenInView{EngineObjectOf(webkit_navigation_action_get_request(action))});
  else
    signs_->Notify(u"Pop-up blocked");
  return nullptr;
}

void TWebBrowser::ZoomIn() {
  Gate({Act::ZoomIn, this}, [&] { tools_.Zoom().Feed(zoom::In{}); });
}

void TWebBrowser::ZoomOut() {
  Gate({Act::ZoomOut, this}, [&] { tools_.Zoom().Feed(zoom::Out{}); });
}

void TWebBrowser::ZoomReset() {
  Gate({Act::ZoomReset, this}, [&] { tools_.Zoom().Feed(zoom::Reset{}); });
}

gboolean TWebBrowser::Scrolled(GdkEventScroll* event) { return tools_.Scrolled(*event); }

bool TWebBrowser::WindowKeyPressed(const Keystroke& key) { return tools_.KeyPressed(key); }

}  // namespace tk
