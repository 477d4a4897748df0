// A dialog service that records what would be shown instead of showing it.
#pragma once

#include <vector>

#include "toolkit/widgets/dialogs.h"

namespace testing_support {

struct ShownDialog {
  tk::UString text;
  tk::DialogType type;
  tk::DialogButtons buttons;
  int help_context;
};

class RecordingDialogs : public tk::IFMXDialogService {
 public:
  const std::vector<ShownDialog>& Shown() const { return shown_; }

  tk::DialogButton MessageDialog(const tk::UString& text, tk::DialogType type, tk::DialogButtons buttons,
                                 int help_context) override {
    shown_.push_back({text, type, buttons, help_context});
    return tk::mbOK;
  }

 private:
  std::vector<ShownDialog> shown_;
  const tk::ScopedOverride<tk::IFMXDialogService*> in_place_{tk::DialogServiceSlot(), this};
};

}  // namespace testing_support
