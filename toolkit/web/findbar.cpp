#include "toolkit/web/findbar.h"

#include <optional>
#include <utility>

#include "toolkit/core/text.h"
#include "toolkit/core/viewkeys.h"
#include "toolkit/widgets/keyevents.h"

namespace tk {
namespace {

constexpr auto kOptions =
    static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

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

void FindBar::Next() { Feed(findcount::Step{true, FieldText()}); }
void FindBar::Previous() { Feed(findcount::Step{false, FieldText()}); }

void FindBar::PageLoaded() {
  if (IsOpen()) Search();
}

std::string FindBar::FieldText() const { return gtk_entry_get_text(GTK_ENTRY(field_)); }

void FindBar::Search() { Feed(findcount::Search{FieldText()}); }

// The calls that carry out each action of the counting machine.
struct FindBar::Calls {
  FindBar& bar;
  WebKitFindController* controller;

  void operator()(const findcount::StartFromTheTop&) const { bar.StartFromTheTop(); }
  void operator()(const findcount::Find& action) const {
    webkit_find_controller_search(controller, action.text.c_str(), kOptions, findcount::kMostCounted);
  }
  void operator()(const findcount::CountMatches& action) const {
    webkit_find_controller_count_matches(controller, action.text.c_str(), kOptions, findcount::kMostCounted);
  }
  void operator()(const findcount::FindNext&) const { webkit_find_controller_search_next(controller); }
  void operator()(const findcount::FindPrevious&) const { webkit_find_controller_search_previous(controller); }
  void operator()(const findcount::EndSearch&) const { webkit_find_controller_search_finish(controller); }
};

void FindBar::Feed(findcount::Event event) {
  const findcount::Answer answer = counting_.Feed(std::move(event));
  if (WebKitFindController* controller = Controller())
    for (const findcount::Action& action : answer.actions) std::visit(Calls{*this, controller}, action);
  ShowCount(answer.count);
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

void FindBar::ShowCount(const std::string& shown) {
  if (shown != gtk_label_get_text(GTK_LABEL(count_label_))) gtk_label_set_text(GTK_LABEL(count_label_), shown.c_str());
}

void FindBar::FoundText(guint match_count) { Feed(findcount::FoundText{match_count}); }
void FindBar::FailedToFindText() { Feed(findcount::FailedToFindText{}); }
void FindBar::CountedMatches(guint match_count) { Feed(findcount::CountedMatches{match_count}); }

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
  // A modifier alone types nothing. The Ctrl of the Ctrl+F that opened the bar comes here too,
  // when the view hands it back after the field has the focus.
  if (!event->is_modifier) keep_field_selected_ = false;
  const std::optional<ViewKey> step = FindFieldKeyOf(KeystrokeOf(*event));
  if (!step) return FALSE;
  if (*step == ViewKey::FindPrevious)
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
