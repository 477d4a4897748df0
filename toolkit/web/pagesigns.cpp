/*
 * Draws signs over a web view: a loading bar, a bubble with the address under the pointer or being
 * loaded, a security badge, and a notice when a password field gets the focus on a plain http
 * page. Load events and progress estimates feed progress_, whose indicator sets the bar. The
 * bubble's text is worked out anew in UpdateBubble from that indicator, the view's address and
 * hovered_. New text sets place_, which makes the next allocation post a call to Place; pointer
 * motion calls Place directly.
 */
#include "toolkit/web/pagesigns.h"

#include <optional>
#include <string>
#include <utility>

namespace tk {

TK_DEFINE_GPTR_DELETER(WebKitUserScript, webkit_user_script_unref);

namespace {

constexpr const char* kBarStyle =
    "progressbar, progressbar trough { min-height: 3px; background: none; border: none; padding: 0; }"
    "progressbar progress { min-height: 3px; background-color: #3584e4; border: none; border-radius: 0; }";
constexpr const char* kBubbleStyle =
    "label { background-color: #f5f5f5; color: #222; border: 1px solid rgba(0, 0, 0, 0.3);"
    " border-radius: 3px; padding: 2px 6px; }";
constexpr int kBubbleMargin = 2;
constexpr int kPointerMargin = 16;  // how near the pointer may come before the bubble moves

// Tells of a password field getting the focus in a frame that came over plain http. It runs in
// a script world of the layer's own, which the page can neither see nor imitate.
constexpr const char* kSignsWorld = "tk-page-signs";
// The same name is spelled out in the script below and in the signal detail the constructor
// connects to; all three must agree or the message is lost.
constexpr const char* kPasswordMessage = "passwordFocused";
// Listens in the capture phase, so a handler on the field that stops the event does not hide it.
// The location is that of the frame the script runs in, so each frame is judged by its own
// protocol and not by the top page's.
constexpr const char* kPasswordScript =
    "document.addEventListener('focusin', e => {"
    "  const t = e.target;"
    "  if (t instanceof HTMLInputElement && t.type === 'password' && location.protocol === 'http:')"
    "    window.webkit.messageHandlers.passwordFocused.postMessage('');"
    "}, true);";

GtkWidget* NewBar() {
  GtkWidget* bar = gtk_progress_bar_new();
  gtk_widget_set_valign(bar, GTK_ALIGN_START);
  gtk_widget_set_halign(bar, GTK_ALIGN_FILL);
  // Keeps a show_all on the window from revealing the bar; only Show makes it visible.
  gtk_widget_set_no_show_all(bar, TRUE);
  AddStyle(bar, kBarStyle);
  atk_object_set_name(gtk_widget_get_accessible(bar), "Loading");
  return bar;
}

GtkWidget* NewBubble() {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_widget_set_valign(label, GTK_ALIGN_END);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  // Margins on both sides, because Place moves the bubble between the start and the end edge.
  gtk_widget_set_margin_start(label, kBubbleMargin);
  gtk_widget_set_margin_end(label, kBubbleMargin);
  gtk_widget_set_margin_bottom(label, kBubbleMargin);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);  // clear of one corner at least
  gtk_widget_set_no_show_all(label, TRUE);
  AddStyle(label, kBubbleStyle);
  atk_object_set_role(gtk_widget_get_accessible(label), ATK_ROLE_STATUSBAR);
  return label;
}

void AddOver(GtkOverlay* overlay, GtkWidget* widget) {
  gtk_overlay_add_overlay(overlay, widget);
  // Lets clicks and motion through to the page underneath.
  gtk_overlay_set_overlay_pass_through(overlay, widget, TRUE);
}

// Addresses often hold an ampersand, which markup reads as the start of an entity: unescaped, the
// label would reject the whole text.
std::string Escaped(const std::string& text) {
  const GPtr<char> escaped(g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size())));
  return escaped.get();
}

}  // namespace

PageSigns::PageSigns(GtkOverlay* overlay, WebKitWebView* view, std::function<bool()> layers_own)
    : view_(view),
      layers_own_(std::move(layers_own)),
      bar_(NewBar()),
      bubble_(NewBubble()),
      badge_(overlay),
      notice_(overlay, GTK_ALIGN_START) {
  AddOver(overlay, bar_.get());
  AddOver(overlay, bubble_.get());
  Connect<&PageSigns::LoadChanged>(view, "load-changed", this);
  Connect<&PageSigns::ProgressChanged>(view, "notify::estimated-load-progress", this);
  Connect<&PageSigns::AddressChanged>(view, "notify::uri", this);
  Connect<&PageSigns::TargetChanged>(view, "mouse-target-changed", this);
  Connect<&PageSigns::PointerMoved>(view, "motion-notify-event", this);
  Connect<&PageSigns::BubblePlaced>(bubble_.get(), "size-allocate", this);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // Connected before the handler's name is registered, so that no message can arrive with nobody
  // listening.
  Connect<&PageSigns::PasswordFocused>(content, "script-message-received::passwordFocused", this);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kPasswordMessage, kSignsWorld);
  // Injected at document start, so the listener is in place before the page's own scripts can
  // focus a field.
  const GPtr<WebKitUserScript> script(
      webkit_user_script_new_for_world(kPasswordScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kSignsWorld, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

// The overlay has its own reference to the bubble, which can therefore outlive this object and
// must not call back into it. The view is a plain pointer and must still exist here.
PageSigns::~PageSigns() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(bubble_.get(), this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
}

void PageSigns::LoadChanged(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      Show(progress_.Feed(progress::Started{}));
      break;
    case WEBKIT_LOAD_COMMITTED:
      badge_.Show(SecurityShown());  // the TLS information comes with the commit
      break;
    case WEBKIT_LOAD_FINISHED:
      // The end of one load need not leave the view idle, so the machine is also told whether it
      // is still loading.
      Show(progress_.Feed(progress::Finished{webkit_web_view_is_loading(view_) != FALSE}));
      break;
    default:
      break;
  }
}

// The layer's own content is Local whatever address the view reports, so it is asked about first.
// Otherwise the connection counts as good only with TLS, a certificate and no problem flags: an
// expired certificate sets a flag, and the second argument becomes false.
PageSecurity PageSigns::SecurityShown() const {
  if (layers_own_()) return PageSecurity::Local;
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags problems{};
  const bool tls = webkit_web_view_get_tls_info(view_, &certificate, &problems);
  const char* uri = webkit_web_view_get_uri(view_);
  return SecurityOf(uri ? uri : "", tls && certificate && problems == 0);
}

void PageSigns::ProgressChanged(GParamSpec*) {
  Show(progress_.Feed(progress::Estimated{webkit_web_view_get_estimated_load_progress(view_)}));
}

void PageSigns::AddressChanged(GParamSpec*) { UpdateBubble(); }

// The bubble is updated as well, since it names the page's address only while the indicator is
// shown.
void PageSigns::Show(progress::Indicator indicator) {
  GtkWidget* bar = bar_.get();
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), indicator.fraction);
  gtk_widget_set_visible(bar, indicator.shown);
  UpdateBubble();
}

// An image inside a link is both, and the link wins. Over neither, hovered_ is emptied, so the
// last target does not linger.
void PageSigns::TargetChanged(WebKitHitTestResult* hit, guint) {
  const char* target = nullptr;
  if (webkit_hit_test_result_context_is_link(hit))
    target = webkit_hit_test_result_get_link_uri(hit);
  else if (webkit_hit_test_result_context_is_image(hit))
    target = webkit_hit_test_result_get_image_uri(hit);
  hovered_ = target ? target : "";
  UpdateBubble();
}

void PageSigns::UpdateBubble() {
  const char* uri = webkit_web_view_get_uri(view_);
  // A blank page and the layer's own content have no address worth naming while they load.
  const bool loading = progress_.Shown().shown && uri && g_strcmp0(uri, "about:blank") != 0 && !layers_own_();
  const std::optional<bubble::Text> text = bubble::TextFor(hovered_, loading ? uri : "");
  GtkWidget* bubble = bubble_.get();
  if (!text) {
    gtk_widget_hide(bubble);
    return;
  }
  const bubble::Target& target = text->target;
  // Each part is escaped by itself, before the tags go round it; the host is bold and the rest
  // dimmed, so that the host stands out.
  const std::string markup = Escaped(text->lead) + "<span alpha=\"70%\">" + Escaped(target.before) + "</span><b>" +
                             Escaped(target.host) + "</b><span alpha=\"70%\">" + Escaped(target.after) + "</span>";
  // Progress reports come here again and again with the same text, and those must not ask for a
  // new placement. The flag is set before the label changes, because the allocation that follows
  // reads it.
  if (markup != said_ || !gtk_widget_get_visible(bubble)) place_ = true;
  said_ = markup;
  gtk_label_set_markup(GTK_LABEL(bubble), markup.c_str());
  gtk_widget_show(bubble);
}

// New text can make the bubble grow under a pointer that is not moving, so waiting for the next
// motion would not do.
void PageSigns::BubblePlaced(GdkRectangle*) {
  // Once for new text (a corner changed also gives a new allocation), and after the allocation:
  // GTK 3 forgets a change of place asked for while it allocates.
  if (std::exchange(place_, false)) after_allocation_.Post([this] { Place(); });
}

gboolean PageSigns::PointerMoved(GdkEventMotion* event) {
  // Kept in the view's coordinates, so that Place can run again later without a new event.
  pointer_x_ = static_cast<int>(event->x);
  pointer_y_ = static_cast<int>(event->y);
  Place();
  return FALSE;  // the page gets the motion as usual
}

void PageSigns::Place() {
  GtkWidget* bubble = bubble_.get();
  if (!gtk_widget_get_visible(bubble) || pointer_x_ < 0) return;
  // The pointer in the bubble's own coordinates: the view and the bubble lie in windows of their own.
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(view_), bubble, pointer_x_, pointer_y_, &x, &y)) return;
  // The box starts at 0, 0 because the pointer is now measured from the bubble's corner. For a
  // bubble 200 wide and 20 high, a pointer at 210, 10 is 10 to the right of it, inside the margin
  // of 16.
  const bubble::Box box{0, 0, gtk_widget_get_allocated_width(bubble), gtk_widget_get_allocated_height(bubble)};
  const bubble::Corner corner = bubble::CornerFor(corner_, box, x, y, kPointerMargin);
  // Without this, each motion of the pointer would lay the overlay out again.
  if (corner == corner_) return;
  corner_ = corner;
  gtk_widget_set_halign(bubble, corner == bubble::Corner::Left ? GTK_ALIGN_START : GTK_ALIGN_END);
  // The overlay places its children: it must lay them out again, not only the bubble in place.
  gtk_widget_queue_resize(gtk_widget_get_parent(bubble));
}

void PageSigns::PasswordFocused(WebKitJavascriptResult*) {
  notice_.Show(u"Not secure: what you type here is sent unencrypted");
}

}  // namespace tk
