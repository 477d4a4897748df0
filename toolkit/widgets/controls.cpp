/*
 * Keeps a control's layout data beside its GTK widget and turns changes into resize requests.
 * Setters store the new value first and then queue a resize, which is skipped when the widget is
 * gone. Streamed properties take the same path through ReadProperty. Focus and printing pass
 * through the command gate, and requests meant for the window climb the parent chain to the first
 * host.
 */
#include "toolkit/widgets/controls.h"

#include "toolkit/core/dryrun.h"
#include "toolkit/core/properties.h"

namespace tk {

Control::Control(Component* owner, GtkWidget* widget) : Component(owner), widget_(widget, this) {
  gtk_widget_show(widget);
}

void Control::SetBounds(const Bounds& bounds) {
  bounds_ = bounds;
  Relayout();
}

void Control::SetSizePlatformDefault(bool platform_default) {
  size_platform_default_ = platform_default;
  Relayout();
}

void Control::SetHint(const UString& hint) {
  hint_ = hint;
  // An empty hint passes null, which removes the tooltip.
  if (GtkWidget* widget = Widget()) gtk_widget_set_tooltip_text(widget, hint.empty() ? nullptr : ToUtf8(hint).c_str());
}

// Changes only the stored rectangle; unlike SetBounds it queues no resize.
void Control::ParentResized(double dw, double dh) { bounds_ = ApplyAnchors(bounds_, anchors_, dw, dh); }

void Control::Relayout() {
  if (GtkWidget* widget = Widget()) gtk_widget_queue_resize(widget);
}

// Position and size edits go into a copy, so a resize is queued only on a real change: with x at
// 10, reading Position.X as 24 calls SetBounds, while reading 10 again does not. Names not known
// here go to Component.
bool Control::ReadProperty(std::string_view name, const PropertyValue& value) {
  Bounds b = bounds_;
  if (name == "Position.X") {
    b.x = AsNumber(value);
  } else if (name == "Position.Y") {
    b.y = AsNumber(value);
  } else if (name == "Size.Width") {
    b.width = AsNumber(value);
  } else if (name == "Size.Height") {
    b.height = AsNumber(value);
  } else if (name == "Size.PlatformDefault") {
    SetSizePlatformDefault(AsBoolean(value));
  } else if (name == "Anchors") {
    anchors_ = AsSet<Anchor>(
        value, {{"Left", Anchor::Left}, {"Top", Anchor::Top}, {"Right", Anchor::Right}, {"Bottom", Anchor::Bottom}});
  } else if (name == "TabOrder") {
    tab_order_ = AsInteger(value);
  } else if (name == "Hint") {
    SetHint(AsText(value));
  } else {
    return Component::ReadProperty(name, value);
  }
  if (!(b == bounds_)) SetBounds(b);
  return true;
}

FullScreenHost* FullScreenHostOf(const Control& control) {
  for (Component* parent = control.Parent(); parent; parent = parent->Parent())
    if (auto* host = dynamic_cast<FullScreenHost*>(parent)) return host;
  return nullptr;
}

bool Control::WindowKeyPressed(const Keystroke&) { return false; }

void Control::SetFocus() {
  Gate({Act::Focus, this}, [&] {
    if (GtkWidget* widget = Widget()) gtk_widget_grab_focus(widget);
  });
}

bool Control::Print() {
  // In a dry run the answer is true and no print box opens.
  return Gate({Act::Print, this}, true, [&] { return OpenPrintBox(); });
}

CommandHost* CommandHostOf(const Control& control) {
  for (Component* parent = control.Parent(); parent; parent = parent->Parent())
    if (auto* host = dynamic_cast<CommandHost*>(parent)) return host;
  return nullptr;
}

void Control::SendHistoryButtonsToWindow(GtkWidget* widget) {
  Connect<&Control::ButtonPressed>(widget, "button-press-event", this);
}

gboolean Control::ButtonPressed(GdkEventButton* event) {
  constexpr guint kBackButton = 8, kForwardButton = 9;
  // A double click also sends a GDK_2BUTTON_PRESS event; taking plain presses only keeps it from
  // running the command an extra time.
  if (event->type != GDK_BUTTON_PRESS || (event->button != kBackButton && event->button != kForwardButton))
    return FALSE;
  CommandHost* host = CommandHostOf(*this);
  return host && host->RunCommand(event->button == kBackButton ? WindowCommand::Back : WindowCommand::Forward);
}

}  // namespace tk
