// TForm: a top-level window with an optional menu bar and a client area below it in which
// controls are laid out. A form class describes its content in a form description, read when
// the form is built (BuildForm); the description names the form's published members and
// handlers through the table the class returns from Published().
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/core/component.h"
#include "toolkit/core/published.h"
#include "toolkit/core/text.h"
#include "toolkit/widgets/controls.h"
#include "toolkit/widgets/gtk_support.h"
#include "toolkit/widgets/layout.h"
#include "toolkit/widgets/notice.h"
#include "toolkit/widgets/windowclosing.h"
#include "toolkit/widgets/windowcommands.h"

namespace tk {

enum class FormFactorDevice { Desktop, Phone, Tablet };

class TForm : public Component, public FullScreenHost, public CommandHost {
 public:
  static constexpr std::string_view kClassName = "TForm";
  explicit TForm(Component* owner);
  ~TForm() override;
  std::string_view ClassName() const override;

  GtkWindow* Window() const;
  GtkWidget* ClientWidget() const { return client_.Widget(); }

  UString Caption() const;
  void SetCaption(const UString& caption);
  int Left() const { return left_; }
  int Top() const { return top_; }
  void SetLeft(int left);
  void SetTop(int top);
  // The size of the client area: the window below its menu bar.
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);

  // Kept for the form description: the device the form was designed for. No effect here.
  struct FormFactorSettings {
    int Width = 0;
    int Height = 0;
    Set<FormFactorDevice> Devices;
  };
  FormFactorSettings FormFactor;

  // Raised once the description has been read, before the form is first shown.
  NotifyEvent OnCreate;

  void Show();
  // Closes the form as the user asked: its controls first get the chance to keep what would be
  // lost (windowclosing.h), and once they agree the form hides and tells whoever listens that it
  // has closed (the application ends its event loop when its main form closes). Returns at once.
  void Close();
  void AddCloseListener(std::function<void()> listener);

  // Full screen for one of the form's controls: the menu bar and the other controls are hidden
  // and the control fills the window, which asks the desktop for the whole screen; a notice
  // saying how to leave shows at the top for a few seconds. Leaving shows what was hidden, in
  // the same places, and gives the window its former size.
  void EnterFullScreen(Control& control, const UString& how_to_leave) override;
  void LeaveFullScreen() override;

  // The window's commands (windowcommands.h): its keys run them, and so may its controls.
  bool RunCommand(WindowCommand command) override;

  bool ReadProperty(std::string_view name, const PropertyValue& value) override;
  std::optional<EventField> FindEvent(std::string_view name) override;

  // Reads the description of this form's class (the resource /forms/<class name>) and raises
  // OnCreate. Called by BuildForm, after construction, when the derived members exist.
  void Create();
  // Reads a form description into this form.
  void ReadDescription(std::string_view text);

 protected:
  // A derived form class names itself, its members and its handlers here (see published.h).
  virtual const PublishedTable& Published() const;
  void InsertChild(Component& child) override;

 private:
  gboolean DeleteRequested(GdkEvent* event);
  // Every control has agreed: the window goes.
  void Closed();
  // The controls in the form's client area, in the order they were added.
  std::vector<Control*> Controls();
  // Offers a key to the form's controls, then to the window's commands, before the focused
  // widget gets it.
  gboolean KeyPressed(GdkEventKey* event);
  bool OfferKey(const GdkEventKey& event);
  void ResizeWindow();
  void ClientAllocated(GtkAllocation* allocation);

  WidgetHandle window_;
  GtkWidget* overlay_;  // the window's content: the box, and the notice over it
  GtkWidget* box_;
  Notice notice_;  // how to leave full screen
  ClientArea client_;
  // While a control fills the window: the widgets hidden for it, to be shown again (held, so
  // that one destroyed meanwhile is still safe to touch).
  struct FullScreen {
    std::vector<RefPtr<GtkWidget>> hidden;
  };
  std::optional<FullScreen> full_screen_;
  std::vector<std::function<void()>> close_listeners_;
  WindowCommands commands_{*this};
  WindowClosing closing_;
  DeferredCalls after_boxes_;  // a close asked for while a box was open over the window
  // The last key presses no one took, known by their time (one a key), key and modifiers: the
  // view hands them back in order, but keys typed meanwhile may come first.
  struct KeySeen {
    guint32 time = 0;
    guint16 keycode = 0;
    guint state = 0;
    bool operator==(const KeySeen&) const = default;
  };
  std::array<KeySeen, 16> declined_{};
  std::size_t next_declined_ = 0;
  int left_ = 0, top_ = 0;
  // Client sizes asked for but not yet allocated: the window resizes asynchronously.
  int client_width_request_ = 0, client_height_request_ = 0;
};

// Builds a form of class F: construction, its description, then OnCreate. With an owner, the
// owner destroys the form unless the returned pointer is let go of first.
template <class F>
std::unique_ptr<F> BuildForm(Component* owner = nullptr) {
  auto form = std::make_unique<F>(owner);
  form->Create();
  return form;
}

}  // namespace tk
