// What a web view shows over its page of what is happening, without moving any control: a thin
// bar along its top edge while a page loads (WebKit's estimate of how far), a status bubble at a
// bottom corner with the target of the link or image under the pointer (or, while loading, what
// is loading) that moves away from the pointer, the security badge (securitybadge.h), and short
// notices: a pop-up blocked, a password field on a page that came unencrypted. Screen readers
// hear each: the bar is a progress bar, the bubble a status, the notices notifications.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "toolkit/core/loadprogress.h"
#include "toolkit/core/pagesecurity.h"
#include "toolkit/core/statusbubble.h"
#include "toolkit/widgets/notice.h"
#include "toolkit/widgets/securitybadge.h"

namespace tk {

class PageSigns {
 public:
  // overlay holds view; layers_own tells whether the page the view shows is one of the layer's
  // own (a stand-in, markup), which came over no network whatever its address.
  PageSigns(GtkOverlay* overlay, WebKitWebView* view, std::function<bool()> layers_own);
  ~PageSigns();
  PageSigns(const PageSigns&) = delete;
  PageSigns& operator=(const PageSigns&) = delete;

  // The layer is about to ask the view for a load; the user stopped loading.
  void LoadAsked() { Show(progress_.Feed(progress::Asked{})); }
  void Stopped() { Show(progress_.Feed(progress::Stopped{})); }
  // Says text in a notice that fades.
  void Notify(const UString& text) { notice_.Show(text); }

  PageSecurity Security() const { return badge_.Shown(); }

 private:
  void LoadChanged(WebKitLoadEvent event);
  void ProgressChanged(GParamSpec*);
  void AddressChanged(GParamSpec*);
  void TargetChanged(WebKitHitTestResult* hit, guint modifiers);
  gboolean PointerMoved(GdkEventMotion* event);
  void BubblePlaced(GdkRectangle*);
  // Moves the bubble to the other corner where the pointer is near it.
  void Place();
  void PasswordFocused(WebKitJavascriptResult*);
  void Show(progress::Indicator indicator);
  void UpdateBubble();
  PageSecurity SecurityShown() const;

  WebKitWebView* view_;
  std::function<bool()> layers_own_;
  progress::Model progress_;
  RefPtr<GtkWidget> bar_;
  RefPtr<GtkWidget> bubble_;
  bubble::Corner corner_ = bubble::Corner::Left;
  std::string hovered_;                  // the target under the pointer, if any
  std::string said_;                     // what the bubble says now
  int pointer_x_ = -1, pointer_y_ = -1;  // in the view's coordinates; -1: not over it
  bool place_ = false;                   // the bubble has new text: placed once its size is known
  DeferredCalls after_allocation_;
  SecurityBadge badge_;
  Notice notice_;  // over the top: the zoom notice has the bottom
};

}  // namespace tk
