// The small window that shows one download (download.h) and follows it: the file's name and
// folder, the bytes so far (with a bar when the size is known) and Cancel while it arrives; at
// the end whether it is done, failed (with the reason) or cancelled, with buttons to open the
// folder and to close. It only shows: the download keeps everything, whether or not a window
// shows it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "toolkit/core/download.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class DownloadWindow {
 public:
  // owner: the window of the page the download came from, which the window stays over (without
  // being modal to it), if any. closed: the user closed the window (possible once the download
  // has ended; closing it before cancels the download instead), or it went some other way.
  DownloadWindow(std::shared_ptr<Download> download, GtkWindow* owner, std::function<void()> closed);
  ~DownloadWindow();
  DownloadWindow(const DownloadWindow&) = delete;
  DownloadWindow& operator=(const DownloadWindow&) = delete;

  GtkWindow* Window() const;

 private:
  void Show();
  void Close();
  void CancelClicked();
  void CloseClicked();
  void OpenFolderClicked();
  gboolean DeleteRequested(GdkEvent* event);
  void Destroyed();

  std::shared_ptr<Download> download_;
  std::string folder_;
  std::string folder_problems_;  // what opening the folder said, shown below the status
  std::function<void()> closed_;
  WidgetHandle window_;
  GtkWidget* bar_;
  GtkWidget* status_;
  GtkWidget* cancel_button_;
  GtkWidget* open_button_;
  GtkWidget* close_button_;
  Subscription following_;
};

}  // namespace tk
