// Menus: TMainMenu becomes the menu bar of the form it is placed on; TMenuItem is an entry of
// the bar or of another item's drop-down menu. Labels are plain text: no mnemonics.
#pragma once

#include <gtk/gtk.h>

#include "toolkit/core/component.h"
#include "toolkit/core/text.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class TMainMenu : public Component {
 public:
  static constexpr std::string_view kClassName = "TMainMenu";
  explicit TMainMenu(Component* owner);
  std::string_view ClassName() const override { return kClassName; }

  GtkWidget* Widget() const { return widget_.get(); }

 protected:
  void InsertChild(Component& child) override;

 private:
  WidgetHandle widget_;
};

class TMenuItem : public Component {
 public:
  static constexpr std::string_view kClassName = "TMenuItem";
  explicit TMenuItem(Component* owner);
  std::string_view ClassName() const override { return kClassName; }

  GtkWidget* Widget() const { return widget_.get(); }

  UString Text() const;
  void SetText(const UString& text);

  // Kept for the form description; it has no effect on a desktop menu.
  bool Locked = false;

  // Raised from the event loop just after the item is chosen (see TButton::OnClick).
  NotifyEvent OnClick;
  // Chooses the item as a user does: OnClick runs from the event loop.
  void Click();

  bool ReadProperty(std::string_view name, const PropertyValue& value) override;
  std::optional<EventField> FindEvent(std::string_view name) override;

 protected:
  void InsertChild(Component& child) override;

 private:
  void Activated();
  WidgetHandle widget_;
  DeferredCalls clicks_;
};

}  // namespace tk
