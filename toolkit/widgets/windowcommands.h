// The commands a form's keys run wherever the focus is in its window (commandkeys.h lists
// them). Each runs the handler of the form's own button or menu item that does the same, found
// by a dry run of every click handler (dryrun.h) the first time a command key is pressed: Alt+Left
// clicks whatever button goes back. The address field is the field whose Enter navigates to an
// address made of its own text. Printing asks the form's controls (Control::Print). Keys come
// decoded, once for the whole window (keyevents.h).
#pragma once

#include <gtk/gtk.h>

#include <map>

#include "toolkit/core/commandkeys.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class WindowCommands {
 public:
  // form holds the controls and menus whose handlers the commands run.
  explicit WindowCommands(Component& form) : form_(form) {}

  // Runs the key's command, if it is one the form can run: true when the key was used.
  bool KeyPressed(const Keystroke& key);
  // Runs a command; false when the form has nothing that runs it, or (Stop) nothing to stop.
  bool Run(WindowCommand command);

 private:
  void Bind();
  Component* Bound(WindowCommand command);
  bool StopHasWork() const;
  bool Print();

  Component& form_;
  bool bound_ = false;
  std::map<WindowCommand, Component*> bound_to_;  // the button, menu item or field of each command
  const Component* stop_target_ = nullptr;        // the control the Stop handler stops
  bool printing_ = false;                         // while the print box is open
  DeferredCalls prints_;
};

}  // namespace tk
