#include "toolkit/webbrowser.h"

#include "toolkit/address.h"
#include "toolkit/classes.h"
#include "toolkit/webengine.h"
#include "toolkit/webpages.h"

namespace tk {
namespace {

[[maybe_unused]] const bool kRegistered = RegisterComponentClass<TWebBrowser>();

GtkWidget* NewView(WebKitWebContext* context) {
  GtkWidget* view = webkit_web_view_new_with_context(context);
  // Composited (GL) drawing places the page wrongly in a view that reaches past its window's
  // edge, as a control laid out to the form's exact coordinates may: it loses the page's top
  // rows. Drawing without it shows the page from its first pixel, and starts faster and
  // smaller where the GL is a software one.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return view;
}

}  // namespace

TWebBrowser::TWebBrowser(Component* owner) : Control(owner, NewView(SharedWebContext())) {
  WebKitWebView* view = View();
  Connect<&TWebBrowser::LoadChanged>(view, "load-changed", this);
  Connect<&TWebBrowser::WebProcessTerminated>(view, "web-process-terminated", this);
  Connect<&TWebBrowser::CertificateFailed>(view, "load-failed-with-tls-errors", this);
  Connect<&TWebBrowser::NewWindowRequested>(view, "create", this);
}

TWebBrowser::~TWebBrowser() = default;

WebKitWebView* TWebBrowser::View() const {
  GtkWidget* widget = Widget();
  return widget ? WEBKIT_WEB_VIEW(widget) : nullptr;
}

void TWebBrowser::Navigate(const UString& URL) {
  WebKitWebView* view = View();
  if (!view) return;
  const std::optional<std::string> address = WebAddressOf(URL);
  if (!address) return;
  StartingLoad();
  webkit_web_view_load_uri(view, address->c_str());
}

void TWebBrowser::GoBack() {
  WebKitWebView* view = View();
  if (!view || !webkit_web_view_can_go_back(view)) return;
  StartingLoad();
  webkit_web_view_go_back(view);
}

void TWebBrowser::GoForward() {
  WebKitWebView* view = View();
  if (!view || !webkit_web_view_can_go_forward(view)) return;
  StartingLoad();
  webkit_web_view_go_forward(view);
}

void TWebBrowser::Reload() {
  WebKitWebView* view = View();
  if (!view) return;
  // After a crash the view has lost the page: load it again from what we kept.
  if (crashed_) {
    const Crashed crashed = *crashed_;
    StartingLoad();
    if (crashed.was_markup && markup_) {
      LoadStrings();
    } else {
      webkit_web_view_load_uri(view, crashed.uri.c_str());
    }
    return;
  }
  // WebKit reloads markup given as a string as an empty page (or as its base address), so
  // such a document is loaded again from the markup.
  if (showing_markup_ && markup_) {
    LoadStrings();
    return;
  }
  webkit_web_view_reload(view);
}

void TWebBrowser::Stop() {
  if (WebKitWebView* view = View()) webkit_web_view_stop_loading(view);
}

void TWebBrowser::LoadFromStrings(const UString& Content, const UString& BaseUrl) {
  if (!View()) return;
  markup_ = Markup{ToUtf8(Content), ToUtf8(BaseUrl)};
  LoadStrings();
}

void TWebBrowser::LoadStrings() {
  StartingLoad();
  markup_pending_ = true;
  webkit_web_view_load_html(View(), markup_->content.c_str(),
                            markup_->base_url.empty() ? nullptr : markup_->base_url.c_str());
}

void TWebBrowser::EvaluateJavaScript(const UString& JavaScript) {
  WebKitWebView* view = View();
  if (!view) return;
  const std::string script = ToUtf8(JavaScript);
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void TWebBrowser::StartingLoad() {
  markup_pending_ = false;
  crashed_.reset();
  certificate_page_.reset();
}

void TWebBrowser::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_FINISHED && certificate_page_) {
    const Instead page = std::move(*certificate_page_);
    certificate_page_.reset();
    ShowInstead(page.html, page.uri);
  }
  if (event != WEBKIT_LOAD_COMMITTED) return;
  showing_markup_ = markup_pending_;
  markup_pending_ = false;
  const char* uri = webkit_web_view_get_uri(View());
  committed_uri_ = uri ? uri : "";
}

void TWebBrowser::ShowInstead(const std::string& html, const std::string& uri) {
  markup_pending_ = false;
  webkit_web_view_load_alternate_html(View(), html.c_str(), uri.empty() ? "about:blank" : uri.c_str(), nullptr);
}

void TWebBrowser::WebProcessTerminated(WebKitWebProcessTerminationReason reason) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !View()) return;
  const Crashed crashed{committed_uri_, showing_markup_};
  ShowInstead(CrashPage(crashed.was_markup ? "" : crashed.uri), crashed.was_markup ? "" : crashed.uri);
  crashed_ = crashed;
}

gboolean TWebBrowser::CertificateFailed(char* uri, GTlsCertificate*, GTlsCertificateFlags errors) {
  // Shown once the failed load has finished: a load started from inside this signal races
  // with the failing one, and may be cancelled by it.
  const std::string address = uri ? uri : "";
  certificate_page_ = Instead{CertificatePage(address, errors), address};
  return TRUE;  // handled: the page is not shown, and there is no exception to allow
}

GtkWidget* TWebBrowser::NewWindowRequested(WebKitNavigationAction* action) {
  // There is one view: what a click would open elsewhere opens here. Without a click it is a
  // pop-up, and stays blocked.
  if (webkit_navigation_action_is_user_gesture(action)) {
    StartingLoad();
    webkit_web_view_load_request(View(), webkit_navigation_action_get_request(action));
  }
  return nullptr;
}

}  // namespace tk
