// TWebBrowser: a control that shows web pages through WebKitGTK, as a trusted browser does:
// - storage is ephemeral: nothing a page does (cookies, cache, local storage, history) is
//   written to disk;
// - pages run in WebKit's sandbox wherever the system can run it (see sandbox.h);
// - a page whose web process crashes is replaced by a page saying so, and Reload loads it again;
// - a certificate that does not verify stops the load with a page naming the problem, with no
//   way around it;
// - a link or script that opens a new window after a click loads in this view (there is one);
//   pop-ups without a click stay blocked.
// Every operation does nothing once there is no view behind the control (its window is gone).
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "toolkit/controls.h"

namespace tk {

class TWebBrowser : public Control {
 public:
  static constexpr std::string_view kClassName = "TWebBrowser";
  explicit TWebBrowser(Component* owner);
  ~TWebBrowser() override;
  std::string_view ClassName() const override { return kClassName; }

  // The engine's view, or null when there is none behind the control.
  WebKitWebView* View() const;

  // Makes URL the view's address and starts loading it; returns without waiting. The text is
  // read as a browser's address bar reads it (see WebAddressOf in address.h).
  void Navigate(const UString& URL);
  // Load the previous or next history entry, if there is one.
  void GoBack();
  void GoForward();
  // Loads the current page again. For markup given to LoadFromStrings that is the same markup.
  void Reload();
  // Stops the load in progress, if any.
  void Stop();
  // Replaces the document with the given markup. An empty BaseUrl leaves relative links
  // unresolved (the document's address is about:blank).
  void LoadFromStrings(const UString& Content, const UString& BaseUrl);
  // Runs the script in the shown document; the result, and any error, stay in the page.
  void EvaluateJavaScript(const UString& JavaScript);

 private:
  void LoadChanged(WebKitLoadEvent event);
  void WebProcessTerminated(WebKitWebProcessTerminationReason reason);
  gboolean CertificateFailed(char* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  GtkWidget* NewWindowRequested(WebKitNavigationAction* action);
  void LoadStrings();
  // Shows a page of the layer's own in place of the page at uri.
  void ShowInstead(const std::string& html, const std::string& uri);
  // Forgets what a load we did not start would need: called before every load we start.
  void StartingLoad();

  struct Markup {
    std::string content;
    std::string base_url;
  };
  std::optional<Markup> markup_;     // what LoadFromStrings was last given
  bool markup_pending_ = false;      // a load of that markup has started and not yet committed
  bool showing_markup_ = false;      // the committed document is that markup
  std::string committed_uri_;        // the address of the document shown
  // The page whose web process ended, while its crash page is shown.
  struct Crashed {
    std::string uri;
    bool was_markup;
  };
  std::optional<Crashed> crashed_;
  // A page to show once the load in progress has finished.
  struct Instead {
    std::string html;
    std::string uri;
  };
  std::optional<Instead> certificate_page_;
};

}  // namespace tk
