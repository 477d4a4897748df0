// The dialog service: modal message boxes. The service in use can be replaced (override.h), so
// that a test can see what would be shown without a modal box on the screen.
#pragma once

#include "toolkit/core/override.h"
#include "toolkit/core/set.h"
#include "toolkit/core/text.h"

namespace tk {

enum DialogType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum DialogButton {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using DialogButtons = Set<DialogButton>;

class IFMXDialogService {
 public:
  virtual ~IFMXDialogService() = default;
  // Shows text in a modal box with the given buttons and returns the one chosen. A box closed
  // without a choice answers mbCancel if offered, else mbNo if offered, else the first button
  // offered; where that is mbCancel or mbNo it is also the default button (Enter), so that a
  // question is never answered yes by a key pressed in passing.
  virtual DialogButton MessageDialog(const UString& text, DialogType type, DialogButtons buttons, int help_context) = 0;
};

// The service in use: the GTK one unless replaced. Every box asked of it is a command of the
// layer's (see Gate in dryrun.h): in a dry run it is noted, not shown, and answers as a box
// closed without a choice.
IFMXDialogService& DialogService();
Overridable<IFMXDialogService*>& DialogServiceSlot();

}  // namespace tk
