// TApplication: the one application object. It brings GTK up, creates the forms asked for (the
// first becomes the main form), runs the event loop until the main form closes, and shows the
// exceptions that event handlers let escape.
#pragma once

#include <glib.h>

#include <exception>
#include <functional>
#include <vector>

#include "toolkit/core/component.h"
#include "toolkit/core/exception.h"
#include "toolkit/widgets/forms.h"

namespace tk {

class TApplication : public Component {
 public:
  static constexpr std::string_view kClassName = "TApplication";
  TApplication();
  ~TApplication() override;
  std::string_view ClassName() const override { return kClassName; }

  // Opens the display; throws Exception when there is none. Every image the program embeds in
  // its resources under /icons (one per size, any names) becomes the icon of all its windows,
  // and the desktop entry it embeds names them for a Wayland compositor (desktopentry.h).
  void Initialize();

  // Asks for a form of class F, created when Run starts; its address goes into place.
  template <class F>
  void CreateForm(F*& place) {
    requests_.push_back({[this, &place]() -> TForm* {
                           place = BuildForm<F>(this).release();
                           return place;
                         },
                         [&place] { place = nullptr; }});
  }

  // Creates the forms asked for, shows the main form and runs the event loop until the main form
  // closes. The forms are destroyed when it returns.
  void Run();
  // Ends the event loop.
  void Terminate();

  TForm* MainForm() const { return main_form_; }

  // Shows the exception's message in an error box (mtError, one OK button).
  void ShowException(const Exception& error) noexcept;
  // Shows the exception being handled: an Exception with its message, anything else as one
  // with the what() text of a standard exception or else an empty message.
  void HandleException() noexcept;

 private:
  struct FormRequest {
    std::function<TForm*()> create;
    std::function<void()> forget;
  };
  std::vector<FormRequest> requests_;
  TForm* main_form_ = nullptr;
  GMainLoop* loop_ = nullptr;  // the running loop, owned by Run
  bool terminated_ = false;
  // For as long as the application lives, what escapes an event is shown by it.
  ScopedOverride<ExceptionSink> sink_;
};

extern TApplication* const Application;

}  // namespace tk
