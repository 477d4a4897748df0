// Addresses for other programs of the desktop (mailto:, tel: ... see otherschemes.h), typed or
// followed in a view: the view never loads them, so the page being read stays. The user is
// asked "Open with <program>?" (the program GIO names for the address's scheme) through the
// dialog service, and only a yes starts it; where the desktop has none, the user is told so.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "toolkit/widgets/gtk_support.h"

namespace tk {

class OtherPrograms {
 public:
  explicit OtherPrograms(WebKitWebView* view);
  ~OtherPrograms();
  OtherPrograms(const OtherPrograms&) = delete;
  OtherPrograms& operator=(const OtherPrograms&) = delete;

  // Whether address is another program's; if it is, the user is asked about it (once the event
  // being handled is done) and the caller loads nothing.
  bool Offer(const std::string& address);

 private:
  gboolean DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void Ask(const std::string& address);

  WebKitWebView* view_;
  DeferredCalls questions_;
};

}  // namespace tk
