#include "toolkit/widgets/notice.h"

namespace tk {
namespace {

// Light text on a dark, rounded, slightly see-through box.
constexpr const char* kStyle =
    "label { background-color: rgba(32, 32, 32, 0.85); color: white; border-radius: 6px;"
    " padding: 8px 16px; font-size: 110%; }";
constexpr guint kShownMs = 3000, kFadeStepMs = 50;
constexpr double kFadeStep = 0.1;

constexpr int kMargin = 24;

GtkWidget* NewLabel(GtkAlign edge) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_widget_set_halign(label, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(label, edge);
  if (edge == GTK_ALIGN_END)
    gtk_widget_set_margin_bottom(label, kMargin);
  else
    gtk_widget_set_margin_top(label, kMargin);
  gtk_widget_set_no_show_all(label, TRUE);
  AddStyle(label, kStyle);
  // Its name is its text (a label's); the role tells a screen reader to speak it as it appears.
  atk_object_set_role(gtk_widget_get_accessible(label), ATK_ROLE_NOTIFICATION);
  return label;
}

}  // namespace

Notice::Notice(GtkOverlay* overlay, GtkAlign edge) : label_(NewLabel(edge)) {
  gtk_overlay_add_overlay(overlay, label_.get());
  gtk_overlay_set_overlay_pass_through(overlay, label_.get(), TRUE);
}

void Notice::Show(const UString& text) {
  GtkWidget* label = label_.get();
  gtk_label_set_text(GTK_LABEL(label), ToUtf8(text).c_str());
  gtk_widget_set_opacity(label, 1.0);
  gtk_widget_show(label);
  // Shown for a while, then faded out step by step.
  fade_.Start(kShownMs, [this] {
    fade_.Start(kFadeStepMs, [this] {
      GtkWidget* label = label_.get();
      const double opacity = gtk_widget_get_opacity(label) - kFadeStep;
      if (opacity > 0) {
        gtk_widget_set_opacity(label, opacity);
        return true;
      }
      gtk_widget_hide(label);
      return false;
    });
    return false;  // the fade has taken the timer over
  });
}

void Notice::Hide() {
  fade_.Stop();
  gtk_widget_hide(label_.get());
}

bool Notice::Shown() const { return gtk_widget_get_visible(label_.get()); }

}  // namespace tk
