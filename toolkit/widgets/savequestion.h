// The save question: where the user wants a file saved, asked with GTK's file chooser (save
// mode, modal to a window, an existing file replaced only after asking). The question in use
// can be replaced (override.h), so that a test can answer it without a modal dialog on the screen.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "toolkit/core/override.h"

namespace tk {

struct SaveRequest {
  GtkWindow* parent = nullptr;  // the window the question is modal to, if any
  std::string folder;           // the folder proposed
  std::string name;             // the file name proposed
};

// The path the user chose, or nothing when the user cancelled (or the question went away
// unanswered, its window with it).
using SaveAnswer = std::function<void(std::optional<std::string> path)>;

class ISaveQuestion {
 public:
  virtual ~ISaveQuestion() = default;
  // Shows the question and returns at once; answer is called exactly once, later.
  virtual void Ask(const SaveRequest& request, SaveAnswer answer) = 0;
};

// The question in use: the GTK file chooser unless replaced.
ISaveQuestion& SaveQuestion();
Overridable<ISaveQuestion*>& SaveQuestionSlot();

// The folder a save question proposes: the user's Downloads folder (XDG) when there is one on
// disk, else the home folder. Nothing is created.
std::string DefaultSaveFolder();

}  // namespace tk
