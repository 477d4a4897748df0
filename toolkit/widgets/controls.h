// Control: the base of every visual control in a form's client area (buttons, edits, the web
// browser). It holds the control's rectangle, anchors, hint and tab order, and its GTK widget.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "toolkit/core/commandkeys.h"
#include "toolkit/core/component.h"
#include "toolkit/core/keystroke.h"
#include "toolkit/core/text.h"
#include "toolkit/widgets/gtk_support.h"
#include "toolkit/widgets/layout.h"

namespace tk {

class Control : public Component, public LayoutItem {
 public:
  // The widget becomes this control's; its handlers are connected with this control as data.
  Control(Component* owner, GtkWidget* widget);

  GtkWidget* Widget() const override { return widget_.get(); }

  const Bounds& BoundsRect() const override { return bounds_; }
  void SetBounds(const Bounds& bounds);
  double PositionX() const { return bounds_.x; }
  double PositionY() const { return bounds_.y; }
  double Width() const { return bounds_.width; }
  double Height() const { return bounds_.height; }
  // When true the control takes its natural size instead of Width x Height.
  bool SizePlatformDefault() const override { return size_platform_default_; }
  void SetSizePlatformDefault(bool platform_default);

  tk::Anchors Anchors() const { return anchors_; }
  void SetAnchors(tk::Anchors anchors) { anchors_ = anchors; }

  // Focus order among the parent's controls; -1 until set, which places the control by the
  // order it was added.
  int TabOrder() const override { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }

  // Shown as a tooltip when the pointer rests on the control.
  const UString& Hint() const { return hint_; }
  void SetHint(const UString& hint);

  bool ReadProperty(std::string_view name, const PropertyValue& value) override;

  // A key pressed anywhere in the control's window, offered to the control before the widget
  // with the focus sees it, so that a control's keys work wherever the focus is. True when the
  // control used the key; nothing else then sees it.
  // The key comes decoded (keyevents.h), once for all the controls and the window's commands.
  virtual bool WindowKeyPressed(const Keystroke& key);

  // Gives the control the keyboard focus.
  void SetFocus();
  // Whether the control has work under way that a Stop command would stop (a page loading).
  virtual bool Stoppable() const { return false; }
  // Prints what the control shows, asking the user how; false when it has nothing to print.
  bool Print();
  // Before its window closes: the control may keep what closing would lose, asking the user
  // first (a page typed into asks whether to leave it). answer(true) lets the window close,
  // answer(false) keeps it open; it is called once, now or later, and never after the control
  // has gone. Nothing to keep: it answers true at once.
  virtual void AskToClose(std::function<void(bool may_close)> answer) { answer(true); }

 protected:
  // What Print does for the control: opens the print box; false when there is nothing to print.
  virtual bool OpenPrintBox() { return false; }
  // The mouse's back and forward buttons (8 and 9) over widget, the control's or one inside it,
  // run the window's Back and Forward commands.
  void SendHistoryButtonsToWindow(GtkWidget* widget);

 private:
  gboolean ButtonPressed(GdkEventButton* event);
  void ParentResized(double dw, double dh) override;
  void Relayout();

  WidgetHandle widget_;
  Bounds bounds_;
  bool size_platform_default_ = true;
  tk::Anchors anchors_{Anchor::Left, Anchor::Top};
  int tab_order_ = -1;
  UString hint_;
};

// What a control asks of the window it sits in to fill it (a web page's element in full
// screen): implemented by the form, so that a control needs to know no form.
class FullScreenHost {
 public:
  virtual ~FullScreenHost() = default;
  // Gives control the whole window (the whole screen where the desktop allows) with nothing
  // over it, and shows how_to_leave briefly.
  virtual void EnterFullScreen(Control& control, const UString& how_to_leave) = 0;
  // Puts the window and every control back as they were. Nothing happens when not full screen.
  virtual void LeaveFullScreen() = 0;
};

// The nearest parent of the control that can give it the window, or null.
FullScreenHost* FullScreenHostOf(const Control& control);

// What a control asks of the window it sits in to run one of the window's commands (the
// mouse's back button over a page runs what the Back button runs): implemented by the form.
class CommandHost {
 public:
  virtual ~CommandHost() = default;
  // False when the window has nothing that runs the command.
  virtual bool RunCommand(WindowCommand command) = 0;
};

// The nearest parent of the control that runs the window's commands, or null.
CommandHost* CommandHostOf(const Control& control);

}  // namespace tk
