// The small window that shows one download: the file's name and folder, the bytes so far (with
// a bar when the size is known) and Cancel while it arrives; at the end whether it is done,
// failed (with the reason) or cancelled, with buttons to open the folder and to close.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "toolkit/gtk_support.h"

namespace tk {

class DownloadWindow {
 public:
  // path: where the file goes. owner: the window of the page it came from, which the window
  // stays over (without being modal to it), if any. cancel: the user asked to stop it (Cancel,
  // or the window closed while it runs). closed: the user closed the window after the end.
  DownloadWindow(const std::string& path, GtkWindow* owner, std::function<void()> cancel,
                 std::function<void()> closed);
  ~DownloadWindow();
  DownloadWindow(const DownloadWindow&) = delete;
  DownloadWindow& operator=(const DownloadWindow&) = delete;

  // total is 0 when the size is not known.
  void ShowProgress(guint64 received, guint64 total);
  void ShowDone(guint64 size);
  void ShowFailed(const std::string& reason);
  void ShowCancelled();

  GtkWindow* Window() const;
  // What the status line says.
  std::string Status() const;

 private:
  void Ended(const std::string& status);
  void CancelClicked();
  void CloseClicked();
  void OpenFolderClicked();
  gboolean DeleteRequested(GdkEvent* event);

  std::string folder_;
  std::function<void()> cancel_;
  std::function<void()> closed_;
  bool running_ = true;
  WidgetHandle window_;
  GtkWidget* bar_;
  GtkWidget* status_;
  GtkWidget* cancel_button_;
  GtkWidget* open_button_;
  GtkWidget* close_button_;
};

}  // namespace tk
