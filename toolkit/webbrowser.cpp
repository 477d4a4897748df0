#include "toolkit/webbrowser.h"

namespace tk {
namespace {

GtkWidget* NewView(WebKitWebContext* context) { return webkit_web_view_new_with_context(context); }

}  // namespace

TWebBrowser::TWebBrowser(Component* owner)
    : Control(owner, NewView(webkit_web_context_new_ephemeral())),
      context_(RefPtr<WebKitWebContext>::Adopt(webkit_web_view_get_context(View()))) {
  // The view took its own reference; ours came from new_ephemeral and is adopted above.
  Connect<&TWebBrowser::LoadChanged>(View(), "load-changed", this);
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
  markup_pending_ = false;
  webkit_web_view_load_uri(view, address->c_str());
}

void TWebBrowser::GoBack() {
  WebKitWebView* view = View();
  if (!view || !webkit_web_view_can_go_back(view)) return;
  markup_pending_ = false;
  webkit_web_view_go_back(view);
}

void TWebBrowser::GoForward() {
  WebKitWebView* view = View();
  if (!view || !webkit_web_view_can_go_forward(view)) return;
  markup_pending_ = false;
  webkit_web_view_go_forward(view);
}

void TWebBrowser::Reload() {
  WebKitWebView* view = View();
  if (!view) return;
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

void TWebBrowser::LoadChanged(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  showing_markup_ = markup_pending_;
  markup_pending_ = false;
}

}  // namespace tk
