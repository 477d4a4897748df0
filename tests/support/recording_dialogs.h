// A dialog service that records what would be shown instead of showing it.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/dialogs.h"

namespace testing_support {

struct ShownDialog {
  tk::UString text;
  tk::DialogType type;
  tk::DialogButtons buttons;
  int help_context;
};

class RecordingDialogs {
 public:
  RecordingDialogs() : guard_(std::make_unique<Service>(shown_)) {}
  const std::vector<ShownDialog>& Shown() const { return *shown_; }

 private:
  using Log = std::shared_ptr<std::vector<ShownDialog>>;
  class Service : public tk::IFMXDialogService {
   public:
    explicit Service(Log log) : log_(std::move(log)) {}
    tk::DialogButton MessageDialog(const tk::UString& text, tk::DialogType type, tk::DialogButtons buttons,
                                   int help_context) override {
      log_->push_back({text, type, buttons, help_context});
      return tk::mbOK;
    }

   private:
    Log log_;
  };
  Log shown_ = std::make_shared<std::vector<ShownDialog>>();
  tk::ScopedDialogService guard_;
};

}  // namespace testing_support
