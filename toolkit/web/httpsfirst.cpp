/*
 * Turns the view's signals into events for a state machine and carries out the actions it answers
 * with: switching the engine's upgrade on or off, loading an http address, showing the notice.
 * What to upgrade and when to fall back is decided in the machine; this code translates in both
 * directions. Navigations, failures and commits all pass through Carry, and for failures its
 * result becomes the signal's return value, where TRUE keeps later handlers from seeing the
 * failure.
 */
#include "toolkit/web/httpsfirst.h"

#include <string>
#include <string_view>

#include "toolkit/core/loaderrors.h"
#include "toolkit/core/text.h"

namespace tk {

TK_DEFINE_GPTR_DELETER(WebKitFeatureList, webkit_feature_list_unref);

namespace {

// WebKitGTK's "HTTPS-by-default (HTTPS-First)" (a testable feature, off by default), or null in
// a version without it: then nothing is upgraded.
WebKitFeature* HttpsByDefault() {
  // Searched for on the first call only, and a null result is kept too. The list is released when
  // the lambda returns, so the feature needs the reference taken here to outlive it.
  static WebKitFeature* const feature = [] {
    const GPtr<WebKitFeatureList> features(webkit_settings_get_all_features());
    for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
      if (std::string_view(webkit_feature_get_identifier(feature)) == "HTTPSByDefault")
        return webkit_feature_ref(feature);  // kept for the process's life
    }
    return static_cast<WebKitFeature*>(nullptr);
  }();
  return feature;
}

}  // namespace

HttpsFirst::HttpsFirst(WebKitWebView* view, GtkOverlay* overlay) : view_(view), notice_(overlay, GTK_ALIGN_START) {
  Connect<&HttpsFirst::Decide>(view, "decide-policy", this);
  Connect<&HttpsFirst::LoadFailed>(view, "load-failed", this);
  Connect<&HttpsFirst::CertificateFailed>(view, "load-failed-with-tls-errors", this);
  Connect<&HttpsFirst::LoadChanged>(view, "load-changed", this);
}

HttpsFirst::~HttpsFirst() {
  // The view may be destroyed before this object; then there is nothing left to disconnect from.
  if (const RefPtr<WebKitWebView> view = view_.Get()) g_signal_handlers_disconnect_by_data(view.get(), this);
}

void HttpsFirst::Stopped() { machine_.Feed(httpsfirst::Stopped{}); }

gboolean HttpsFirst::Decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Carried out before the handler returns, so that the setting is in place when the engine goes
  // on with this very navigation.
  Carry(machine_.Feed(httpsfirst::NavigationAsked{uri ? uri : ""}));
  return FALSE;  // decided as it would be without: the upgrade is a setting
}

gboolean HttpsFirst::LoadFailed(WebKitLoadEvent, char* uri, GError* error) {
  const LoadErrorClass error_class = ClassOfLoadError(g_quark_to_string(error->domain), error->code);
  // Matches GIO's cancelled code alone: WebKit's own cancelled error has another domain and
  // reaches the machine only through the error class.
  const bool engine_cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  return Carry(machine_.Feed(httpsfirst::Failed{uri ? uri : "", error_class, engine_cancelled}));
}

gboolean HttpsFirst::CertificateFailed(char* uri, GTlsCertificate*, GTlsCertificateFlags) {
  return Carry(machine_.Feed(httpsfirst::Failed{uri ? uri : "", LoadErrorClass::Certificate}));
}

void HttpsFirst::LoadChanged(WebKitLoadEvent event) {
  const RefPtr<WebKitWebView> view = view_.Get();
  // From the commit on, the view's address is that of the page that really came, after any
  // redirects.
  if (event != WEBKIT_LOAD_COMMITTED || !view) return;
  const char* uri = webkit_web_view_get_uri(view.get());
  Carry(machine_.Feed(httpsfirst::Committed{uri ? uri : ""}));
}

gboolean HttpsFirst::Carry(const httpsfirst::Answer& answer) {
  struct Calls {
    HttpsFirst& self;
    void operator()(const httpsfirst::SetUpgrade& action) const {
      const RefPtr<WebKitWebView> view = self.view_.Get();
      if (view && HttpsByDefault())
        webkit_settings_set_feature_enabled(webkit_web_view_get_settings(view.get()), HttpsByDefault(), action.on);
    }
    // The address is copied into the call, since the answer that holds it is gone by the time the
    // call runs; the view is looked up again then for the same reason.
    void operator()(const httpsfirst::LoadHttp& action) const {
      // Not from inside the report of the failure: WebKitGTK 2.50 cancels a load started there now
      // and then (BareView.WebKitCancelsALoadStartedOnACertificateFailure).
      self.fallback_.Post([&self = self, address = action.address] {
        if (const RefPtr<WebKitWebView> view = self.view_.Get()) webkit_web_view_load_uri(view.get(), address.c_str());
      });
    }
    void operator()(const httpsfirst::SayUnencrypted& action) const {
      self.notice_.Show(u"Not encrypted: " + FromUtf8(action.host) + u" has no secure version (https)");
    }
  };
  // Actions run in the order the machine listed them, each going to the overload for its type.
  for (const httpsfirst::Action& action : answer.actions) std::visit(Calls{*this}, action);
  return answer.failure_handled;
}

}  // namespace tk
