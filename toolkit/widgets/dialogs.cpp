/*
 * Shows message boxes through two layers. DialogService hands callers the gated service, which
 * passes the command gate and then forwards to whatever service the slot currently holds, by
 * default the GTK one. The GTK service builds the box, runs it and maps GTK's response back to a
 * DialogButton. Unanswered supplies the result wherever no button was chosen: in a dry run,
 * without a display, or when the box is closed.
 */
#include "toolkit/widgets/dialogs.h"

#include <gtk/gtk.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "toolkit/core/dryrun.h"
#include "toolkit/widgets/dialogowner.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {
namespace {

struct ButtonInfo {
  DialogButton button;
  const char* label;
};
// The order here is the order in which buttons are added to a box, and also the order Unanswered
// searches. The table needs one row per DialogButton, because its size is the upper limit for a
// valid response.
constexpr std::array<ButtonInfo, 12> kButtons{{{mbYes, "Yes"},
                                               {mbNo, "No"},
                                               {mbOK, "OK"},
                                               {mbCancel, "Cancel"},
                                               {mbAbort, "Abort"},
                                               {mbRetry, "Retry"},
                                               {mbIgnore, "Ignore"},
                                               {mbAll, "All"},
                                               {mbNoToAll, "No to All"},
                                               {mbYesToAll, "Yes to All"},
                                               {mbHelp, "Help"},
                                               {mbClose, "Close"}}};

GtkMessageType MessageTypeOf(DialogType type) {
  switch (type) {
    case mtWarning:
      return GTK_MESSAGE_WARNING;
    case mtError:
      return GTK_MESSAGE_ERROR;
    case mtInformation:
      return GTK_MESSAGE_INFO;
    case mtConfirmation:
      return GTK_MESSAGE_QUESTION;
    case mtCustom:
      break;
  }
  return GTK_MESSAGE_OTHER;
}

const char* TitleOf(DialogType type) {
  switch (type) {
    case mtWarning:
      return "Warning";
    case mtError:
      return "Error";
    case mtInformation:
      return "Information";
    case mtConfirmation:
      return "Confirm";
    case mtCustom:
      break;
  }
  return "";
}

// The order of the tests decides: Yes and No give mbNo, while Retry and Abort give mbAbort, which
// comes first in kButtons. An empty set gives mbOK, matching the single OK button that
// MessageDialog then adds.
DialogButton Unanswered(DialogButtons buttons) {
  if (buttons.Contains(mbCancel)) return mbCancel;
  if (buttons.Contains(mbNo)) return mbNo;
  for (const ButtonInfo& info : kButtons)
    if (buttons.Contains(info.button)) return info.button;
  return mbOK;
}

class GtkDialogService : public IFMXDialogService {
 public:
  DialogButton MessageDialog(const UString& text, DialogType type, DialogButtons buttons, int) override {
    const std::string message = ToUtf8(text);
    if (!gdk_display_get_default()) {
      // No display to put a box on: the message must not be lost.
      std::fprintf(stderr, "%s: %s\n", TitleOf(type), message.c_str());
      return Unanswered(buttons);
    }
    // The text goes in as an argument to "%s", so a percent sign in a message is shown as it is
    // and not read as a format.
    WidgetHandle box(gtk_message_dialog_new(DialogOwner(), GTK_DIALOG_MODAL, MessageTypeOf(type), GTK_BUTTONS_NONE,
                                            "%s", message.c_str()),
                     nullptr);
    GtkWidget* dialog = box.get();
    gtk_window_set_title(GTK_WINDOW(dialog), TitleOf(type));
    if (buttons.Empty()) buttons = {mbOK};
    for (const ButtonInfo& info : kButtons)
      if (buttons.Contains(info.button)) gtk_dialog_add_button(GTK_DIALOG(dialog), info.label, info.button);
    if (const DialogButton safe = Unanswered(buttons); safe == mbCancel || safe == mbNo)
      gtk_dialog_set_default_response(GTK_DIALOG(dialog), safe);
    // Runs a nested main loop, so other events are handled before this returns.
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Buttons were added with their enum values as response ids, 0 to 11, whereas GTK's own
    // responses, such as the one for closing the box, are negative and fall through to Unanswered.
    if (response >= 0 && response < static_cast<int>(kButtons.size())) return static_cast<DialogButton>(response);
    return Unanswered(buttons);
  }
};

// What callers of DialogService get: each box passes the command gate (dryrun.h) on its way to
// the service in use, so that a dry run sees it whichever service that is.
class GatedDialogService : public IFMXDialogService {
 public:
  DialogButton MessageDialog(const UString& text, DialogType type, DialogButtons buttons, int help_context) override {
    // The slot is read inside the lambda, at the time of each box, so a replaced service takes
    // effect even for callers that kept the reference from DialogService.
    return Gate({Act::Message}, Unanswered(buttons),
                [&] { return DialogServiceSlot().Current()->MessageDialog(text, type, buttons, help_context); });
  }
};

}  // namespace

IFMXDialogService& DialogService() {
  static GatedDialogService gated;
  return gated;
}

// Function-local statics are built on first use, so the slot is ready even for a call made during
// static initialization; the service comes first because the slot holds its address.
Overridable<IFMXDialogService*>& DialogServiceSlot() {
  static GtkDialogService gtk_service;
  static Overridable<IFMXDialogService*> slot(&gtk_service);
  return slot;
}

}  // namespace tk
