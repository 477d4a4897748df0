#include "toolkit/web/findbar.h"

#include <utility>

#include "toolkit/core/text.h"

namespace tk {
namespace {

constexpr auto kOptions =
    static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);
// Counting stops here: past it the count says "more than".
constexpr guint kMostCounted = 1000;

// A box hanging from the top edge of the view, in the theme's colours; the count keeps its
// width as it changes, so that the buttons do not move under the pointer.
constexpr const char* kBarStyle =
    "box { background-color: @theme_bg_color; border: 1px solid @borders; border-top: none;"
    " border-radius: 0 0 5px 5px; padding: 4px; }";
constexpr const char* kCountStyle = "label { padding: 0 6px; min-width: 7em; }";

void Name(GtkWidget* widget, const char* name) { atk_object_set_name(gtk_widget_get_accessible(widget), name); }

GtkWidget* NewButton(const char* label, const char* name) {
  GtkWidget* button = gtk_button_new_with_label(label);
  gtk_widget_set_tooltip_text(button, name);
  gtk_widget_set_can_focus(button, TRUE);
  Name(button, name);
  return button;
}

bool IsEnter(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

}  // namespace

FindBar::FindBar(GtkOverlay* overlay, std::function<WebKitWebView*()> view)
    : view_(std::move(view)),
      bar_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2)),
      field_(gtk_search_entry_new()),
      count_label_(gtk_label_new(nullptr)) {
  GtkWidget* bar = bar_.get();
  AddStyle(bar, kBarStyle);
  AddStyle(count_label_, kCountStyle);
  gtk_widget_set_halign(bar, GTK_ALIGN_END);
  gtk_widget_set_valign(bar, GTK_ALIGN_START);
  gtk_widget_set_margin_end(bar, 16);
  Name(bar, "Find");
  atk_object_set_role(gtk_widget_get_accessible(bar), ATK_ROLE_TOOL_BAR);

  Name(field_, "Find in page");
  gtk_entry_set_placeholder_text(GTK_ENTRY(field_), "Find in page");
  // The count is read out as it changes: its name is its text, and its role a status.
  atk_object_set_role(gtk_widget_get_accessible(count_label_), ATK_ROLE_STATUSBAR);
  atk_object_set_description(gtk_widget_get_accessible(count_label_), "Matches in the page");
  GtkWidget* previous = NewButton("\u2191", "Previous match");
  GtkWidget* next = NewButton("\u2193", "Next match");
  GtkWidget* close = NewButton("\u2715", "Close the find bar");
  for (GtkWidget* child : {field_, count_label_, previous, next, close})
    gtk_box_pack_start(GTK_BOX(bar), child, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  gtk_widget_hide(bar);
  gtk_widget_set_no_show_all(bar, TRUE);
  gtk_overlay_add_overlay(overlay, bar);

  auto connected = [&](gpointer object) { connected_.push_back(std::make_unique<WeakRef<GObject>>(G_OBJECT(object))); };
  Connect<&FindBar::FieldChanged>(field_, "search-changed", this);
  Connect<&FindBar::FieldKeyPressed>(field_, "key-press-event", this);
  Connect<&FindBar::FieldClicked>(field_, "button-press-event", this);
  Connect<&FindBar::FieldSelectionChanged>(field_, "notify::selection-bound", this);
  Connect<&FindBar::PreviousClicked>(previous, "clicked", this);
  Connect<&FindBar::NextClicked>(next, "clicked", this);
  Connect<&FindBar::CloseClicked>(close, "clicked", this);
  for (GtkWidget* widget : {field_, previous, next, close}) connected(widget);
  if (WebKitFindController* controller = Controller()) {
    Connect<&FindBar::FoundText>(controller, "found-text", this);
    Connect<&FindBar::FailedToFindText>(controller, "failed-to-find-text", this);
    Connect<&FindBar::CountedMatches>(controller, "counted-matches", this);
    connected(controller);
  }
}

FindBar::~FindBar() {
  for (const auto& object : connected_)
    if (RefPtr<GObject> held = object->Get()) g_signal_handlers_disconnect_by_data(held.get(), this);
}

WebKitFindController* FindBar::Controller() const {
  WebKitWebView* view = view_();
  return view ? webkit_web_view_get_find_controller(view) : nullptr;
}

bool FindBar::IsOpen() const { return gtk_widget_get_visible(bar_.get()); }

bool FindBar::HasFocus() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(bar_.get());
  GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
  return IsOpen() && focus && (focus == bar_.get() || gtk_widget_is_ancestor(focus, bar_.get()));
}

void FindBar::Open() {
  gtk_widget_show(bar_.get());
  gtk_widget_grab_focus(field_);
  gtk_editable_select_region(GTK_EDITABLE(field_), 0, -1);
  keep_field_selected_ = true;
  Search();  // the page may have changed since
}

void FindBar::Close() {
  if (!IsOpen()) return;
  const bool had_focus = HasFocus();
  keep_field_selected_ = false;
  gtk_widget_hide(bar_.get());
  if (WebKitFindController* controller = Controller()) webkit_find_controller_search_finish(controller);
  if (WebKitWebView* view = view_(); view && had_focus) gtk_widget_grab_focus(GTK_WIDGET(view));
}

void FindBar::Next() { Move(Step::Forward); }
void FindBar::Previous() { Move(Step::Backward); }

void FindBar::PageLoaded() {
  if (IsOpen()) Search();
}

void FindBar::Search() {
  text_ = gtk_entry_get_text(GTK_ENTRY(field_));
  count_ = index_ = 0;
  answered_ = false;
  WebKitFindController* controller = Controller();
  if (controller && text_.empty()) webkit_find_controller_search_finish(controller);
  if (controller && !text_.empty()) {
    StartFromTheTop();
    pending_.push_back(Step::First);
    webkit_find_controller_search(controller, text_.c_str(), kOptions, kMostCounted);
    ++counts_pending_;
    webkit_find_controller_count_matches(controller, text_.c_str(), kOptions, kMostCounted);
  }
  ShowCount();
}

void FindBar::StartFromTheTop() {
  // The engine searches on from the page's selection (the last match, or what the user
  // selected), and says which match it found only by the count: the bar's "1 of" holds only if
  // a new search starts at the top. In a world of its own, no script of the page's can take
  // getSelection over; the engine runs it before the search it sends after it.
  WebKitWebView* view = view_();
  if (!view) return;
  constexpr char kScript[] = "getSelection().removeAllRanges(); undefined";
  webkit_web_view_evaluate_javascript(view, kScript, -1, "tk-find", nullptr, nullptr, nullptr, nullptr);
}

void FindBar::Move(Step step) {
  // Typed but not yet searched (the field waits for a pause in the typing), or nothing found
  // in the page as it was: search now instead.
  if (text_ != gtk_entry_get_text(GTK_ENTRY(field_)) || (answered_ && count_ == 0)) {
    Search();
    return;
  }
  WebKitFindController* controller = Controller();
  if (!controller || text_.empty()) return;
  pending_.push_back(step);
  if (step == Step::Forward)
    webkit_find_controller_search_next(controller);
  else
    webkit_find_controller_search_previous(controller);
}

void FindBar::ShowCount() {
  std::string shown;
  if (text_.empty() || !answered_) {
    shown = "";
  } else if (count_ == 0 || index_ == 0) {
    shown = "No matches";
  } else {
    const std::string of = count_ > kMostCounted ? "more than " + std::to_string(kMostCounted) : std::to_string(count_);
    shown = std::to_string(index_) + " of " + of;
  }
  if (shown != gtk_label_get_text(GTK_LABEL(count_label_))) gtk_label_set_text(GTK_LABEL(count_label_), shown.c_str());
}

void FindBar::FoundText(guint match_count) {
  const Step step = pending_.empty() ? Step::First : pending_.front();
  if (!pending_.empty()) pending_.pop_front();
  answered_ = pending_.empty();
  // The answer to the latest search carries its count (stepping on, the engine says 1), and may
  // come before the count asked for: no "No matches" for a moment.
  if (step == Step::First && answered_ && counts_pending_ > 0) count_ = match_count;
  const guint count = count_ > 0 ? count_ : 1;
  switch (step) {
    case Step::First:
      index_ = 1;
      break;
    case Step::Forward:
      index_ = index_ % count + 1;
      break;
    case Step::Backward:
      index_ = index_ > 1 ? index_ - 1 : count;
      break;
  }
  ShowCount();
}

void FindBar::FailedToFindText() {
  if (!pending_.empty()) pending_.pop_front();
  answered_ = pending_.empty();
  index_ = 0;
  ShowCount();
}

void FindBar::CountedMatches(guint match_count) {
  if (counts_pending_ > 0) --counts_pending_;
  if (counts_pending_ > 0) return;  // the count of an earlier search
  count_ = match_count;
  if (count_ == 0) index_ = 0;
  if (count_ > 0 && index_ > count_) index_ = count_;
  ShowCount();
}

void FindBar::FieldChanged() { Search(); }

void FindBar::FieldSelectionChanged(GParamSpec*) {
  // A match selected in the page takes the primary selection, and GTK's entry gives its own
  // selection up with it: the last search stays selected until the user types or clicks.
  if (keep_field_selected_ && !gtk_editable_get_selection_bounds(GTK_EDITABLE(field_), nullptr, nullptr))
    gtk_editable_select_region(GTK_EDITABLE(field_), 0, -1);
}

gboolean FindBar::FieldClicked(GdkEventButton*) {
  keep_field_selected_ = false;
  return FALSE;
}

gboolean FindBar::FieldKeyPressed(GdkEventKey* event) {
  keep_field_selected_ = false;
  if (!IsEnter(event->keyval)) return FALSE;
  if (event->state & GDK_SHIFT_MASK)
    Previous();
  else
    Next();
  return TRUE;
}

void FindBar::PreviousClicked() {
  keep_field_selected_ = false;
  Previous();
}

void FindBar::NextClicked() {
  keep_field_selected_ = false;
  Next();
}
void FindBar::CloseClicked() { Close(); }

}  // namespace tk
