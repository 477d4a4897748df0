// Notice: a short message shown over a window's content (how to leave full screen, the zoom
// level), which fades out by itself after a few seconds. It never takes a click meant for what
// is under it, and a screen reader reads it as a notification.
#pragma once

#include <gtk/gtk.h>

#include "toolkit/core/text.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class Notice {
 public:
  // The notice's widget goes over the main child of overlay, centred, near its top edge
  // (GTK_ALIGN_START) or its bottom edge (GTK_ALIGN_END).
  explicit Notice(GtkOverlay* overlay, GtkAlign edge = GTK_ALIGN_START);
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;

  // Shows text at once (in place of any text shown) and starts the fade again.
  void Show(const UString& text);
  void Hide();
  bool Shown() const;
  GtkWidget* Widget() const { return label_.get(); }

 private:
  RefPtr<GtkWidget> label_;
  Timer fade_;
};

}  // namespace tk
