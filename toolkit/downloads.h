// Downloads go through the user. Whatever the engine would save (an attachment, <a download>,
// the context menu's "Download Linked File", a response the view cannot show) is first put to
// the user with the save question (savequestion.h), proposing the Downloads folder and a safe
// name (filenames.h). Nothing is written before the user accepts, and nothing but the file
// chosen: it arrives under a partial name beside it and takes the chosen name only once
// complete; a cancelled, failed or cut-short download leaves nothing. Each download has a window
// of its own (downloadwindow.h). A page gets one open question at a time: what it starts while
// one is open is cancelled before anything more is fetched.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace tk {

// Sends every download of context through the user. Called once, by whoever makes the context.
void ManageDownloads(WebKitWebContext* context);

// Makes what view's main frame receives and cannot show (a 2xx response of a type with no viewer)
// a download, which the engine would otherwise fetch and drop without a word.
void DownloadWhatCannotBeShown(WebKitWebView* view);

enum class DownloadState { Asking, Running, Done, Failed, Cancelled };

struct DownloadInfo {
  std::string path;          // the file chosen; empty while the question is open
  DownloadState state;
  std::string status;        // the status line of its window
  GtkWindow* window;         // its window, or null while the question is open
};

// The downloads of context, oldest first; one whose window the user closed is forgotten.
std::vector<DownloadInfo> Downloads(WebKitWebContext* context);

}  // namespace tk
