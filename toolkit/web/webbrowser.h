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
// - Ctrl+F opens a find bar over the page (see findbar.h; F3 and Ctrl+G, with Shift backwards,
//   step through the matches, Esc closes it), and Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl with
//   the wheel over the page zoom the whole page through the levels of zoomlevels.h; the zoom
//   holds for every page the view shows from then on, and a notice over the view names it
//   (viewtools.h, with the keys in viewkeys.h);
// - a certificate that does not verify stops the load with a page naming the problem, with no
//   way around it; an http address of a named host goes to https first, and over http (said in
//   a notice) where the host has no https that works (see httpsfirst.h);
// - a link or script that opens a new window after a click loads in this view (there is one);
//   pop-ups without a click stay blocked, and a notice says so;
// - over the page it shows what is happening (pagesigns.h): a page loading and how far, where
//   the link under the pointer goes, whether the page came over a verified encrypted connection;
//   a load that fails gives way to a page explaining it (errorpages.h), and Reload tries again;
//   words typed are said not to be an address; addresses of other programs (mailto:, tel:) are
//   offered to them, never loaded (otherprograms.h); the page's menu has only what works
//   (pagemenu.h); and a page asked for from outside it gets the keys once it shows
//   (focusafterload.h).
// Every operation does nothing once there is no view behind the control (its window is gone).
// Every command passes the layer's gate (dryrun.h), which a dry run watches.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "toolkit/core/loading.h"
#include "toolkit/core/pagesecurity.h"
#include "toolkit/web/focusafterload.h"
#include "toolkit/web/httpsfirst.h"
#include "toolkit/web/otherprograms.h"
#include "toolkit/web/pageclosing.h"
#include "toolkit/web/pagemenu.h"
#include "toolkit/web/pagesigns.h"
#include "toolkit/web/printing.h"
#include "toolkit/web/resubmission.h"
#include "toolkit/web/trackerfilter.h"
#include "toolkit/web/viewtools.h"
#include "toolkit/web/webwatch.h"
#include "toolkit/widgets/controls.h"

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
  // Stops the load in progress, if any; a page whose process does not answer (its script never
  // yields) is stopped too, and a page saying so shows in its place.
  void Stop();
  // Replaces the document with the given markup. An empty BaseUrl leaves relative links
  // unresolved (the document's address is about:blank).
  void LoadFromStrings(const UString& Content, const UString& BaseUrl);
  // Runs the script in the shown document; the result, and any error, stay in the page.
  void EvaluateJavaScript(const UString& JavaScript);

  // Whether the page shown came over a verified encrypted connection (the badge over it says).
  PageSecurity Security() const;

  // A page loading, or a command of the user's not yet taken up by its process.
  bool Stoppable() const override;
  // The page gets its beforeunload, and the user is asked where it asks, or while a download
  // runs (see pageclosing.h).
  void AskToClose(std::function<void(bool may_close)> answer) override;

  // The zoom of every page shown, in percent (100: none).
  int ZoomPercent() const { return tools_.Zoom().Percent(); }
  // Zooms to the next larger or smaller level, or back to 100 %, and says so in a notice.
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();

  // The keys of the find bar and of the zoom, wherever the focus is in the window.
  bool WindowKeyPressed(const Keystroke& key) override;

 protected:
  // Opens the print box for the page shown, over the view's window (see printing.h); false
  // while one is open.
  bool OpenPrintBox() override;

 private:
  struct ActionCalls;  // what each action of the loading machine calls (webbrowser.cpp)

  // What the view lies in, under the find bar and the zoom notice; null when there is no view.
  GtkOverlay* Overlay() const;
  // Gives a command of the user's to the view, watched (see webwatch.h).
  void Command(loading::Event command);
  void GoToHistoryItem(WebKitBackForwardListItem* item);
  // Feeds the loading machine, carries out its answer and returns it.
  loading::Answer Feed(loading::Event event);
  std::string ViewAddress() const;
  gboolean ScriptDialog(WebKitScriptDialog* dialog);
  gboolean PrintRequested(WebKitPrintOperation* operation);
  gboolean UserActed(GdkEvent* event);
  gboolean FullScreenEntered();
  gboolean FullScreenLeft();
  gboolean Scrolled(GdkEventScroll* event);

  void LoadChanged(WebKitLoadEvent event);
  gboolean LoadFailed(WebKitLoadEvent event, char* uri, GError* error);
  void WebProcessTerminated(WebKitWebProcessTerminationReason reason);
  gboolean CertificateFailed(char* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors);
  GtkWidget* NewWindowRequested(WebKitNavigationAction* action);

  // What the view shows and how far its loading is (see loading.h); a certificate check it
  // starts lives in its stage there, and answers through Feed.
  loading::Machine loading_;
  ProcessWatch watch_;
  // Connected before the browser's own handlers: a question the closing asked for is its own.
  PageClosing closing_;
  FormResubmission resubmission_;
  Printing printing_;
  bool user_acted_ = false;                     // a click or key in the page since its last print
  FullScreenHost* full_screen_host_ = nullptr;  // while the page has an element in full screen
  ViewTools tools_;                             // the find bar and the zoom over the view
  OtherPrograms other_programs_;
  FocusAfterLoad focus_after_load_;
  PageMenu page_menu_;
  // Made once the control's own handlers are connected: it reads what they have learnt.
  std::unique_ptr<PageSigns> signs_;
  // A command given before the tracker filter was in place, waiting for it.
  std::unique_ptr<SettledCall> filter_wait_;
  // Connected to the view before the control's own handlers (see httpsfirst.h).
  HttpsFirst https_first_;
};

}  // namespace tk
