// A form is never sent twice unasked: a reload, Back or Forward that would send a page's form
// data again (the engine reports such a navigation as a form resubmission when it asks the view
// to decide on it) first asks "Send the form again?" in a box owned by the window, and sends
// nothing unless the user says yes; the box's default answer (Enter, Esc, closing it) is no.
// While the user answers, the process watch does not judge the command: the page's process is
// waiting for the answer, not stuck.
#pragma once

#include <webkit2/webkit2.h>

#include "toolkit/web/webwatch.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class FormResubmission {
 public:
  // view: the view whose navigations are watched; watch: its process watch.
  FormResubmission(WebKitWebView* view, ProcessWatch& watch);
  ~FormResubmission();
  FormResubmission(const FormResubmission&) = delete;
  FormResubmission& operator=(const FormResubmission&) = delete;

 private:
  gboolean DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void Ask(RefPtr<WebKitPolicyDecision> decision);

  WebKitWebView* view_;
  ProcessWatch& watch_;
  bool asking_ = false;
  DeferredCalls questions_;  // a modal box runs once the engine's signal is over
};

}  // namespace tk
