#include "toolkit/widgets/forms.h"

#include <algorithm>

#include "toolkit/core/dryrun.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/formreader.h"
#include "toolkit/core/properties.h"
#include "toolkit/widgets/closerequests.h"
#include "toolkit/widgets/controls.h"
#include "toolkit/widgets/dialogowner.h"
#include "toolkit/widgets/keyevents.h"
#include "toolkit/widgets/menus.h"

namespace tk {

TForm::TForm(Component* owner)
    : Component(owner),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL), this),
      overlay_(gtk_overlay_new()),
      box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      notice_(GTK_OVERLAY(overlay_)),
      closing_([this] { return Controls(); }, [this] { Closed(); }) {
  gtk_container_add(GTK_CONTAINER(window_.get()), overlay_);
  gtk_container_add(GTK_CONTAINER(overlay_), box_);
  gtk_widget_show(overlay_);
  gtk_box_pack_end(GTK_BOX(box_), client_.Widget(), TRUE, TRUE, 0);
  gtk_widget_show(box_);
  gtk_widget_show(client_.Widget());
  Connect<&TForm::DeleteRequested>(window_.get(), "delete-event", this);
  // Connected on the window, this runs before GTK hands the key to the focused widget.
  Connect<&TForm::KeyPressed>(window_.get(), "key-press-event", this);
  ConnectAfter<&TForm::ClientAllocated>(client_.Widget(), "size-allocate", this);
}

TForm::~TForm() {
  // Components first: their widgets leave the window while it still stands.
  DestroyComponents();
}

std::string_view TForm::ClassName() const { return Published().ClassName(); }

GtkWindow* TForm::Window() const {
  GtkWidget* window = window_.get();
  return window ? GTK_WINDOW(window) : nullptr;
}

UString TForm::Caption() const {
  GtkWindow* window = Window();
  const char* title = window ? gtk_window_get_title(window) : nullptr;
  return title ? FromUtf8(title) : UString();
}

void TForm::SetCaption(const UString& caption) {
  if (GtkWindow* window = Window()) gtk_window_set_title(window, ToUtf8(caption).c_str());
}

void TForm::SetLeft(int left) {
  left_ = left;
  if (GtkWindow* window = Window()) gtk_window_move(window, left_, top_);
}

void TForm::SetTop(int top) {
  top_ = top;
  if (GtkWindow* window = Window()) gtk_window_move(window, left_, top_);
}

int TForm::ClientWidth() const {
  GtkWidget* area = client_.Widget();
  return gtk_widget_get_realized(area) ? gtk_widget_get_allocated_width(area) : client_.DesignWidth();
}

int TForm::ClientHeight() const {
  GtkWidget* area = client_.Widget();
  return gtk_widget_get_realized(area) ? gtk_widget_get_allocated_height(area) : client_.DesignHeight();
}

void TForm::SetClientWidth(int width) {
  if (gtk_widget_get_realized(client_.Widget())) {
    client_width_request_ = width;
    ResizeWindow();
  } else {
    client_.SetDesignSize(width, client_.DesignHeight());
  }
}

void TForm::SetClientHeight(int height) {
  if (gtk_widget_get_realized(client_.Widget())) {
    client_height_request_ = height;
    ResizeWindow();
  } else {
    client_.SetDesignSize(client_.DesignWidth(), height);
  }
}

gboolean TForm::KeyPressed(GdkEventKey* event) {
  // WebKit hands a key its page did not use back to the window, the same event again, for GTK's
  // own bindings: it has been offered here, and what was declined then (Esc with nothing
  // loading) is not taken now that things may have changed.
  const KeySeen key{event->time, event->hardware_keycode, event->state};
  if (key.time != GDK_CURRENT_TIME && std::find(declined_.begin(), declined_.end(), key) != declined_.end())
    return FALSE;
  if (OfferKey(*event)) return TRUE;
  declined_[next_declined_++ % declined_.size()] = key;
  return FALSE;
}

bool TForm::OfferKey(const GdkEventKey& event) {
  const Keystroke key = KeystrokeOf(event);
  for (Component* child : Children()) {
    auto* control = dynamic_cast<Control*>(child);
    if (control && control->WindowKeyPressed(key)) return true;
  }
  // In full screen the page has every key: Esc is its way out.
  if (full_screen_) return false;
  return commands_.KeyPressed(key);
}

bool TForm::RunCommand(WindowCommand command) { return commands_.Run(command); }

void TForm::ResizeWindow() {
  GtkWindow* window = Window();
  if (!window) return;
  // The window's size is the client size plus whatever lies around the client area (the menu).
  int window_width = 0, window_height = 0;
  gtk_window_get_size(window, &window_width, &window_height);
  const int extra_width = window_width - gtk_widget_get_allocated_width(client_.Widget());
  const int extra_height = window_height - gtk_widget_get_allocated_height(client_.Widget());
  const int width = client_width_request_ > 0 ? client_width_request_ : ClientWidth();
  const int height = client_height_request_ > 0 ? client_height_request_ : ClientHeight();
  // GTK sizes are ints: keep the sum of any size asked for and the menu's within range.
  auto fit = [](long size) { return static_cast<int>(std::clamp(size, 1L, long{kLargestPixels})); };
  gtk_window_resize(window, fit(long{width} + extra_width), fit(long{height} + extra_height));
}

void TForm::Show() {
  Gate({Act::Show, this}, [&] {
    if (GtkWindow* window = Window()) {
      gtk_window_move(window, left_, top_);
      gtk_widget_show(GTK_WIDGET(window));
    }
  });
}

void TForm::Close() {
  Gate({Act::Close, this}, [&] { closing_.Request(); });
}

void TForm::Closed() {
  if (GtkWindow* window = Window()) gtk_widget_hide(GTK_WIDGET(window));
  // A copy: a listener may add another.
  const std::vector<std::function<void()>> listeners = close_listeners_;
  for (const auto& listener : listeners) listener();
}

std::vector<Control*> TForm::Controls() {
  std::vector<Control*> controls;
  for (Component* child : Children())
    if (auto* control = dynamic_cast<Control*>(child)) controls.push_back(control);
  return controls;
}

void TForm::EnterFullScreen(Control& control, const UString& how_to_leave) {
  LeaveFullScreen();
  FullScreen full_screen;
  auto hide = [&](GtkWidget* widget) {
    if (widget == control.Widget() || !gtk_widget_get_visible(widget)) return;
    gtk_widget_hide(widget);
    full_screen.hidden.emplace_back(widget);
  };
  const GPtr<GList> bars(gtk_container_get_children(GTK_CONTAINER(box_)));  // the menu bar, if any
  for (GList* bar = bars.get(); bar; bar = bar->next)
    if (GTK_WIDGET(bar->data) != client_.Widget()) hide(GTK_WIDGET(bar->data));
  for (Component* child : Children())
    if (auto* other = dynamic_cast<Control*>(child); other && other->Widget()) hide(other->Widget());
  full_screen_ = std::move(full_screen);
  client_.Fill(control.Widget());
  if (GtkWindow* window = Window()) gtk_window_fullscreen(window);
  notice_.Show(how_to_leave);
}

void TForm::LeaveFullScreen() {
  if (!full_screen_) return;
  const FullScreen full_screen = std::move(*full_screen_);
  full_screen_.reset();
  notice_.Hide();
  if (GtkWindow* window = Window()) gtk_window_unfullscreen(window);
  client_.Fill(nullptr);
  for (const RefPtr<GtkWidget>& widget : full_screen.hidden) gtk_widget_show(widget.get());
}

void TForm::AddCloseListener(std::function<void()> listener) { close_listeners_.push_back(std::move(listener)); }

void TForm::ClientAllocated(GtkAllocation*) {
  // A requested client size has now been applied (or overridden by the user).
  client_width_request_ = client_height_request_ = 0;
}

gboolean TForm::DeleteRequested(GdkEvent*) {
  // One question at a time: while closing asks, the request adds nothing.
  if (closing_.Asking()) return TRUE;
  // What is open over the window goes first, unanswered; a box's loop ends before the window
  // can, and the window closes once it has.
  if (CloseWhatIsOpenOver(Window()))
    after_boxes_.Post([this] { Close(); });
  else
    Close();
  return TRUE;  // the form decides what closing means; GTK must not destroy the window itself
}

const PublishedTable& TForm::Published() const {
  static const PublishedTable table = PublishedTableOf<TForm>(std::string(kClassName));
  return table;
}

void TForm::Create() {
  // Failures here are the creator's to show (they are not guarded), but what the handler asks
  // for belongs to this form.
  DialogOwnerScope scope(window_.get());
  ReadDescription(FormDescriptionResource(ClassName()));
  if (OnCreate) OnCreate(this);
}

void TForm::ReadDescription(std::string_view text) { ReadFormDescription(*this, Published(), text); }

void TForm::InsertChild(Component& child) {
  if (auto* control = dynamic_cast<Control*>(&child)) {
    client_.Add(*control);
  } else if (auto* menu = dynamic_cast<TMainMenu*>(&child)) {
    gtk_box_pack_start(GTK_BOX(box_), menu->Widget(), FALSE, FALSE, 0);
  } else {
    Component::InsertChild(child);
  }
}

bool TForm::ReadProperty(std::string_view name, const PropertyValue& value) {
  if (name == "Caption") {
    SetCaption(AsText(value));
  } else if (name == "Left") {
    SetLeft(AsInteger(value));
  } else if (name == "Top") {
    SetTop(AsInteger(value));
  } else if (name == "ClientWidth") {
    SetClientWidth(AsInteger(value));
  } else if (name == "ClientHeight") {
    SetClientHeight(AsInteger(value));
  } else if (name == "FormFactor.Width") {
    FormFactor.Width = AsInteger(value);
  } else if (name == "FormFactor.Height") {
    FormFactor.Height = AsInteger(value);
  } else if (name == "FormFactor.Devices") {
    FormFactor.Devices = AsSet<FormFactorDevice>(value, {{"Desktop", FormFactorDevice::Desktop},
                                                         {"Phone", FormFactorDevice::Phone},
                                                         {"Tablet", FormFactorDevice::Tablet}});
  } else {
    return Component::ReadProperty(name, value);
  }
  return true;
}

std::optional<EventField> TForm::FindEvent(std::string_view name) {
  if (name == "OnCreate") return &OnCreate;
  return Component::FindEvent(name);
}

}  // namespace tk
