// TWebBrowser: a control that shows web pages through WebKitGTK, as a trusted browser does:
// - storage is ephemeral: nothing a page does (cookies, cache, local storage, history) is
//   written to disk;
// - pages run in WebKit's sandbox wherever the system can run it (see sandbox.h);
// - a page whose web process crashes is replaced by a page saying so, and Reload loads it again;
// - no page holds the view: a command (Navigate, GoBack, GoForward, Reload, LoadFromStrings)
//   takes effect within moments whatever the page's script does, on a fresh web process where
//   the page's own does not answer, and Stop stops such a page with a page saying so; a page
//   that passes the memory limit (see webengine.h) is replaced by a page saying so; leaving a
//   page that grew heavy gives its memory back; print dialogs come only in answer to the user;
// - an element in full screen gets the whole window from the form (see FullScreenHost);
// - a certificate that does not verify stops the load with a page naming the problem, with no
//   way around it;
// - a link or script that opens a new window after a click loads in this view (there is one);
//   pop-ups without a click stay blocked.
// Every operation does nothing once there is no view behind the control (its window is gone).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "toolkit/controls.h"
#include "toolkit/webwatch.h"

namespace tk {

class CertificateCheck;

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
  // Stops the load in progress, if any; a page whose process does not answer (its script never
  // yields) is stopped too, and a page saying so shows in its place.
  void Stop();
  // Replaces the document with the given markup. An empty BaseUrl leaves relative links
  // unresolved (the document's address is about:blank).
  void LoadFromStrings(const UString& Content, const UString& BaseUrl);
  // Runs the script in the shown document; the result, and any error, stay in the page.
  void EvaluateJavaScript(const UString& JavaScript);

 private:
  // What the view shows, as far as the layer must know to show it again: the view itself keeps
  // only the address of a page from the web, and loses even that when its web process ends.
  struct WebPage {};
  struct Markup {  // what LoadFromStrings was given
    std::string content;
    std::string base_url;
  };
  // A page of the layer's own, shown in place of the page at an address or of markup.
  struct StandIn {
    std::string html;
    std::variant<std::string, Markup> original;
  };
  using Page = std::variant<WebPage, Markup, StandIn>;

  // Gives a command of the user's to the view, watched (see webwatch.h).
  void Command(std::function<void()> start);
  void ReloadShown();
  void GoToHistoryItem(WebKitBackForwardListItem* item);
  // Shows a page of the layer's own in place of original.
  void ShowInstead(std::string html, std::variant<std::string, Markup> original);
  gboolean ScriptDialog(WebKitScriptDialog* dialog);
  gboolean PrintRequested(WebKitPrintOperation* operation);
  gboolean UserActed(GdkEvent* event);
  gboolean FullScreenEntered();
  gboolean FullScreenLeft();

  void LoadChanged(WebKitLoadEvent event);
  gboolean LoadFailed(WebKitLoadEvent event, char* uri, GError* error);
  void WebProcessTerminated(WebKitWebProcessTerminationReason reason);
  gboolean CertificateFailed(char* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  GtkWidget* NewWindowRequested(WebKitNavigationAction* action);
  // Records that the load the layer is about to start is to show page.
  void Expect(Page page);
  // After a load of address reported as cancelled: shows what is wrong with its certificate,
  // or loads it once more.
  void CheckCertificate(const std::string& address);
  void LoadAgain(std::string address);  // a copy: the load replaces the pending page it may come from
  void LoadMarkup(const Markup& markup);
  void LoadStandIn(const StandIn& stand_in);
  void LoadAddress(const std::string& address);
  void LoadOriginal(const std::variant<std::string, Markup>& original);
  // What the shown page stands for: its address, or the markup it was made from.
  std::variant<std::string, Markup> Original() const;

  Page shown_;  // set when a load the layer asked for commits, and when the web process ends
  // The page to show once the load in progress ends: one the layer asked the view for, or one
  // to ask for when the failed load in progress has ended (a stand-in, or the same address
  // again).
  struct PendingPage {
    enum class Stage { AfterFailedLoad, Checking, Asked, Started } stage;
    Page page;
    std::string address;  // a page from the web to ask for after the failed load: where from
    bool again = false;   // asked for a second time: there is no third
  };
  std::optional<PendingPage> pending_;
  std::unique_ptr<CertificateCheck> check_;  // while the pending page waits for it
  ProcessWatch watch_;
  bool user_acted_ = false;                    // a click or key in the page since its last print
  FullScreenHost* full_screen_host_ = nullptr;  // while the page has an element in full screen
};

}  // namespace tk
