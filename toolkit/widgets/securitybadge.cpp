/*
 * Shows an icon and a short label over the corner of a view, according to the page's security. The
 * constructor builds the widgets once and leaves the box hidden; Show then rewrites icon, text,
 * accessible name and colour class, or hides the box for a local page.
 */
#include "toolkit/widgets/securitybadge.h"

namespace tk {
namespace {

// Coloured text on a dark chip, as the notices have: it must not read as part of the page.
constexpr const char* kStyle =
    "box { background-color: rgba(32, 32, 32, 0.8); color: #6cc070; border-radius: 4px; padding: 1px 6px;"
    " font-size: 90%; }"
    "box.unencrypted { color: #ff6b6b; }";
constexpr int kMargin = 6;

}  // namespace

SecurityBadge::SecurityBadge(GtkOverlay* overlay)
    : box_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4)), icon_(gtk_image_new()), label_(gtk_label_new(nullptr)) {
  GtkWidget* box = box_.get();
  gtk_container_add(GTK_CONTAINER(box), icon_);
  gtk_container_add(GTK_CONTAINER(box), label_);
  gtk_widget_set_halign(box, GTK_ALIGN_START);
  gtk_widget_set_valign(box, GTK_ALIGN_START);
  gtk_widget_set_margin_start(box, kMargin);
  gtk_widget_set_margin_top(box, kMargin);
  // Keeps a show_all on the window from revealing the box before Show has filled it. The two
  // children are shown here, since showing the box later does not show them.
  gtk_widget_set_no_show_all(box, TRUE);
  gtk_widget_show(icon_);
  gtk_widget_show(label_);
  AddStyle(box, kStyle);
  gtk_overlay_add_overlay(overlay, box);
  gtk_overlay_set_overlay_pass_through(overlay, box, TRUE);
}

void SecurityBadge::Show(PageSecurity security) {
  // Recorded before the early return, so that Shown reports Local too.
  shown_ = security;
  GtkWidget* box = box_.get();
  GtkStyleContext* style = gtk_widget_get_style_context(box);
  if (security == PageSecurity::Local) {
    gtk_widget_hide(box);
    return;
  }
  // Whatever is neither Local nor Verified is presented as not secure.
  const bool verified = security == PageSecurity::Verified;
  gtk_image_set_from_icon_name(GTK_IMAGE(icon_), verified ? "channel-secure-symbolic" : "channel-insecure-symbolic",
                               GTK_ICON_SIZE_MENU);
  gtk_label_set_text(GTK_LABEL(label_), verified ? "Secure" : "Not secure");
  atk_object_set_name(gtk_widget_get_accessible(icon_), verified ? "Verified connection" : "Unencrypted connection");
  // The class stays on the box between calls, so it has to come off again after an unencrypted
  // page.
  if (verified)
    gtk_style_context_remove_class(style, "unencrypted");
  else
    gtk_style_context_add_class(style, "unencrypted");
  gtk_widget_show(box);
}

}  // namespace tk
