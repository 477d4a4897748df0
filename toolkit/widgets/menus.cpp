/*
 * Builds a menu tree out of GTK widgets and passes the choice of an item on to its OnClick
 * handler. A child given to InsertChild has its widget moved onto the bar, or into the drop-down
 * of its parent item. GTK's "activate" signal and Click both lead to Activated, which posts the
 * handler to run later from the event loop.
 */
#include "toolkit/widgets/menus.h"

#include "toolkit/core/classes.h"
#include "toolkit/core/dryrun.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/properties.h"
#include "toolkit/widgets/dialogowner.h"

namespace tk {
namespace {

[[maybe_unused]] const bool kRegistered = RegisterComponentClass<TMainMenu>() && RegisterComponentClass<TMenuItem>();

// A GTK widget has one parent at a time, so the item leaves its old shell before joining the new
// one. It is appended, so an item inserted again moves to the end.
void MoveInto(GtkWidget* shell, GtkWidget* item) {
  if (!shell || !item) return;
  if (GtkWidget* old = gtk_widget_get_parent(item)) gtk_container_remove(GTK_CONTAINER(old), item);
  gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
}

TMenuItem& AsMenuItem(Component& parent, Component& child) {
  auto* item = dynamic_cast<TMenuItem*>(&child);
  if (!item)
    throw Exception(FromUtf8(std::string(parent.ClassName()) + " cannot hold a " + std::string(child.ClassName())));
  return *item;
}

}  // namespace

TMainMenu::TMainMenu(Component* owner) : Component(owner), widget_(gtk_menu_bar_new(), this) {
  gtk_widget_show(widget_.get());
}

void TMainMenu::InsertChild(Component& child) { MoveInto(Widget(), AsMenuItem(*this, child).Widget()); }

TMenuItem::TMenuItem(Component* owner) : Component(owner), widget_(gtk_menu_item_new_with_label(""), this) {
  gtk_widget_show(widget_.get());
  Connect<&TMenuItem::Activated>(Widget(), "activate", this);
}

UString TMenuItem::Text() const {
  GtkWidget* widget = Widget();
  const char* label = widget ? gtk_menu_item_get_label(GTK_MENU_ITEM(widget)) : nullptr;
  return label ? FromUtf8(label) : UString();
}

void TMenuItem::SetText(const UString& text) {
  if (GtkWidget* widget = Widget()) gtk_menu_item_set_label(GTK_MENU_ITEM(widget), ToUtf8(text).c_str());
}

void TMenuItem::InsertChild(Component& child) {
  // The child's type is checked first, so a wrong one throws even when this item has no widget.
  TMenuItem& item = AsMenuItem(*this, child);
  GtkWidget* widget = Widget();
  if (!widget) return;
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget));
  // The drop-down is made with the first child; until then the item is a plain entry.
  if (!submenu) {
    submenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
  }
  MoveInto(submenu, item.Widget());
}

void TMenuItem::Click() {
  Gate({Act::Click, this}, [&] { Activated(); });
}

void TMenuItem::Activated() {
  clicks_.Post([this] {
    // OnClick is looked at when the posted call runs, so a handler set or cleared in the meantime
    // counts.
    HandleEventOf(Widget(), [this] {
      if (OnClick) OnClick(this);
    });
  });
}

bool TMenuItem::ReadProperty(std::string_view name, const PropertyValue& value) {
  if (name == "Text") {
    SetText(AsText(value));
  } else if (name == "Locked") {
    Locked = AsBoolean(value);
  } else {
    return Component::ReadProperty(name, value);
  }
  return true;
}

std::optional<EventField> TMenuItem::FindEvent(std::string_view name) {
  if (name == "OnClick") return &OnClick;
  return Component::FindEvent(name);
}

}  // namespace tk
