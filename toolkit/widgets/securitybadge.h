// SecurityBadge: a small sign over the top left corner of a view telling whether the page shown
// came over a verified encrypted connection (a closed lock) or over plain http (an open lock and
// "Not secure"); nothing for pages that came from no network. It never takes a click meant for
// the page, and a screen reader reads what it says.
#pragma once

#include <gtk/gtk.h>

#include "toolkit/core/pagesecurity.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class SecurityBadge {
 public:
  explicit SecurityBadge(GtkOverlay* overlay);
  SecurityBadge(const SecurityBadge&) = delete;
  SecurityBadge& operator=(const SecurityBadge&) = delete;

  void Show(PageSecurity security);
  PageSecurity Shown() const { return shown_; }
  GtkWidget* Widget() const { return box_.get(); }

 private:
  RefPtr<GtkWidget> box_;
  GtkWidget* icon_;   // owned by box_
  GtkWidget* label_;  // owned by box_
  PageSecurity shown_ = PageSecurity::Local;
};

}  // namespace tk
