/*
 * Rewrites the engine's context menu each time it is about to open: some items are dropped, some
 * are swapped for items that run the caller's commands, and one may be added at the end. Each item
 * made here is backed by an Entry, which ties a GIO action to the function it runs. Entries last
 * until the next menu opens or the object goes, so a choice made in the current menu still finds
 * its function.
 */
#include "toolkit/web/pagemenu.h"

#include <gtk/gtk.h>

#include <cstring>

#include "toolkit/widgets/gtk_support.h"

namespace tk {
namespace {

bool OpensANewWindow(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return true;
    default:
      return false;
  }
}

// The address a page shown has of its own: none for a blank page (the layer's markup).
bool HasAddress(const char* uri) { return uri && *uri && std::strcmp(uri, "about:blank") != 0; }

}  // namespace

// The activate signal carries the Entry's address as its data, so an Entry must not move once
// connected; that is why the vector holds pointers.
struct PageMenu::Entry {
  RefPtr<GSimpleAction> action;
  std::function<void()> run;

  // GLib calls this from C code, which no exception may cross.
  static void Activated(GSimpleAction*, GVariant*, gpointer self) noexcept {
    Guarded([&] { static_cast<Entry*>(self)->run(); });
  }
};

PageMenu::PageMenu(WebKitWebView* view, Commands commands) : view_(view), commands_(std::move(commands)) {
  Connect<&PageMenu::MenuOpening>(view, "context-menu", this);
}

PageMenu::~PageMenu() {
  // The view is a plain pointer and must still exist here.
  g_signal_handlers_disconnect_by_data(view_, this);
  ForgetEntries();
}

void PageMenu::ForgetEntries() {
  // A menu still open keeps its actions: they must find nothing to run.
  for (const std::unique_ptr<Entry>& entry : entries_)
    g_signal_handlers_disconnect_by_data(entry->action.get(), entry.get());
  entries_.clear();
}

gboolean PageMenu::MenuOpening(WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*) {
  ForgetEntries();
  // A page that took its menu away (oncontextmenu) leaves none: nothing is added to show one.
  if (webkit_context_menu_get_n_items(menu) == 0) return FALSE;
  // Each run refers to a function in commands_ and is copied only when NewItem takes it.
  const struct {
    WebKitContextMenuAction stock;
    const char* label;
    const std::function<void()>& run;
  } commands[] = {{WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "_Back", commands_.back},
                  {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "_Forward", commands_.forward},
                  {WEBKIT_CONTEXT_MENU_ACTION_STOP, "_Stop", commands_.stop},
                  {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "_Reload", commands_.reload}};
  // i advances only past items that stay. With Back, Open Link in New Window and Reload, the
  // removal at 1 moves Reload to 1, where it is looked at next and replaced; i becomes 2, equal to
  // the new count, and the loop ends.
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (OpensANewWindow(action)) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    // The stock action was read beforehand because item must not be used once removed. The table
    // has each action once, so at most one replacement is made, and it takes the old item's
    // position.
    for (const auto& command : commands) {
      if (command.stock != action) continue;
      webkit_context_menu_remove(menu, item);
      webkit_context_menu_insert(menu, NewItem(command.label, command.run), static_cast<gint>(i));
    }
    ++i;
  }
  if (HasAddress(webkit_web_view_get_uri(view_))) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(menu, NewItem("Copy Page _Address", [this] { CopyPageAddress(); }));
  }
  return FALSE;  // the engine shows the menu
}

// The returned item is for the menu to take over, while the Entry stays in entries_. Moving the
// unique_ptr there leaves the Entry itself in place, so the pointer given to the signal stays
// good.
WebKitContextMenuItem* PageMenu::NewItem(const char* label, std::function<void()> run) {
  auto entry = std::make_unique<Entry>(
      Entry{RefPtr<GSimpleAction>::Adopt(g_simple_action_new("page-menu-item", nullptr)), std::move(run)});
  g_signal_connect(entry->action.get(), "activate", G_CALLBACK(Entry::Activated), entry.get());
  WebKitContextMenuItem* item =
      webkit_context_menu_item_new_from_gaction(G_ACTION(entry->action.get()), label, nullptr);
  entries_.push_back(std::move(entry));
  return item;
}

// Reads the address when the item is chosen, not when the menu opened: the page may have changed
// in between, so it is checked again.
void PageMenu::CopyPageAddress() {
  const char* uri = webkit_web_view_get_uri(view_);
  if (!HasAddress(uri)) return;
  gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(view_), GDK_SELECTION_CLIPBOARD), uri, -1);
}

}  // namespace tk
