// https first for a web view (which navigations, and the fallback: core/httpsfirst.h). WebKitGTK
// 2.50 upgrades http navigations to https with its HTTPS-by-default feature, set here on the
// view's settings as each navigation is decided; but an upgraded load that fails ends on the
// engine's error page with no http load, and it upgrades ports other than 80 as well
// (BareNamedView.WebKitsHttpsByDefaultNeverFallsBackAndUpgradesEveryPort shows both): the
// fallback and the exemptions are the layer's. A page that came over http in place of its https
// is named in a notice over the view.
#pragma once

#include <webkit2/webkit2.h>

#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/httpsfirst.h"
#include "toolkit/widgets/gtk_support.h"
#include "toolkit/widgets/notice.h"

namespace tk {

class HttpsFirst {
 public:
  // Connects to view's signals: made before the view's other handlers, so that a failure it
  // turns into a fallback goes no further (no error page, no certificate page). The notice goes
  // over overlay, which holds the view.
  HttpsFirst(WebKitWebView* view, GtkOverlay* overlay);
  ~HttpsFirst();
  HttpsFirst(const HttpsFirst&) = delete;
  HttpsFirst& operator=(const HttpsFirst&) = delete;

  // The user stopped loading: what fails from now on was stopped, and stays so.
  void Stopped();

 private:
  gboolean Decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  gboolean LoadFailed(WebKitLoadEvent, char* uri, GError* error);
  gboolean CertificateFailed(char* uri, GTlsCertificate*, GTlsCertificateFlags);
  void LoadChanged(WebKitLoadEvent event);
  // Carries out the model's answer; whether the failure reported is handled.
  gboolean Carry(const httpsfirst::Answer& answer);

  WeakRef<WebKitWebView> view_;
  httpsfirst::Machine machine_;
  Notice notice_;
  DeferredCalls fallback_;  // the http load, once the failed load has ended
};

}  // namespace tk
