// Downloads go through the user. Whatever the engine would save (an attachment, <a download>,
// the context menu's "Download Linked File", a response the view cannot show) is first put to
// the user with the save question (savequestion.h), proposing the Downloads folder and a safe
// name (filenames.h). Nothing is written before the user accepts, and nothing but the file
// chosen: it arrives under a partial name beside it and takes the chosen name only once
// complete; a cancelled, failed or cut-short download leaves nothing. Each download the user
// accepts is a Download (download.h), shown in a window of its own (downloadwindow.h). A page
// gets one open question at a time: what it starts while one is open is cancelled before
// anything more is fetched.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "toolkit/core/download.h"

namespace tk {

// Sends every download of context through the user. Called once, by whoever makes the context.
void ManageDownloads(WebKitWebContext* context);

// Makes what view's main frame receives and cannot show (a 2xx response of a type with no viewer)
// a download, which the engine would otherwise fetch and drop without a word.
void DownloadWhatCannotBeShown(WebKitWebView* view);

// Calls accepted with each download of context the user accepts from now on, for as long as the
// subscription lives. Its window is the first to be told, and opens on it.
using DownloadAccepted = std::function<void(const std::shared_ptr<Download>& download)>;
[[nodiscard]] Subscription WatchDownloads(WebKitWebContext* context, DownloadAccepted accepted);

}  // namespace tk
