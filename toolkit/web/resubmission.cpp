/*
 * Answers the view's decide-policy signal for form resubmissions in two steps: DecidePolicy holds
 * the decision and posts Ask, which shows the box later and then uses or ignores the decision.
 * asking_ spans both steps, and the CommandWaits of the first is matched by the CommandResumed of
 * the second.
 */
#include "toolkit/web/resubmission.h"

#include <utility>

#include "toolkit/widgets/dialogowner.h"
#include "toolkit/widgets/dialogs.h"

namespace tk {
namespace {

constexpr char16_t kQuestion[] = u"Send the form again?";

bool SendsFormAgain(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return false;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
}

}  // namespace

FormResubmission::FormResubmission(WebKitWebView* view, ProcessWatch& watch) : view_(view), watch_(watch) {
  Connect<&FormResubmission::DecidePolicy>(view_, "decide-policy", this);
}

// The handler was connected with this as its data, so it must go before the object does.
FormResubmission::~FormResubmission() { g_signal_handlers_disconnect_by_data(view_, this); }

gboolean FormResubmission::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (!SendsFormAgain(decision, type)) return FALSE;  // the engine's, or another handler's, to decide
  if (asking_) {
    webkit_policy_decision_ignore(decision);  // one question at a time: a second request sends nothing
    return TRUE;
  }
  asking_ = true;
  watch_.CommandWaits();
  // The held reference keeps the decision alive after the signal returns, until Ask has answered
  // it.
  questions_.Post([this, held = RefPtr<WebKitPolicyDecision>(decision)] { Ask(held); });
  return TRUE;  // decided once the user has answered
}

void FormResubmission::Ask(RefPtr<WebKitPolicyDecision> decision) {
  bool send = false;
  {
    DialogOwnerScope owner(GTK_WIDGET(view_));
    send = DialogService().MessageDialog(kQuestion, mtConfirmation, {mbYes, mbNo}, 0) == mbYes;
  }
  // Cleared before the decision is answered, so that a later resubmission gets a question of its
  // own.
  asking_ = false;
  watch_.CommandResumed(send);
  if (send)
    webkit_policy_decision_use(decision.get());
  else
    webkit_policy_decision_ignore(decision.get());
}

}  // namespace tk
