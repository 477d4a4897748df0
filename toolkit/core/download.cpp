/*
 * Moves a download through its states and rewrites the status line as it goes, then notifies the
 * observers. Accepted takes Asking to Running, and Progress and Finished count only while Running.
 * Every ending goes through End, where the first one wins.
 */
#include "toolkit/core/download.h"

#include <glib.h>

#include <algorithm>

#include "toolkit/core/glib_ptr.h"

namespace tk {
namespace {

std::string Size(std::uint64_t bytes) { return TakeText(g_format_size(bytes)); }

}  // namespace

Download::Download(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

bool Download::Ended() const {
  return state_ == DownloadState::Done || state_ == DownloadState::Failed || state_ == DownloadState::Cancelled;
}

void Download::Cancel() {
  // Only asks: the state stays Running until an ending is reported, so a download that finishes
  // first still ends as Done.
  if (state_ == DownloadState::Running && cancel_) cancel_();
}

void Download::Accepted(std::string path) {
  if (state_ != DownloadState::Asking) return;
  state_ = DownloadState::Running;
  path_ = std::move(path);
  status_ = "Starting\u2026";
  observers_.Notify();
}

void Download::Progress(std::uint64_t received, std::uint64_t total) {
  if (state_ != DownloadState::Running) return;
  if (total > 0) {
    // Capped, since 12 bytes received of an announced 10 would give 1.2.
    fraction_ = std::min(1.0, double(received) / double(total));
    status_ = Size(received) + " of " + Size(total);
  } else {
    status_ = Size(received);
  }
  observers_.Notify();
}

void Download::Finished(std::uint64_t size) {
  if (state_ != DownloadState::Running) return;
  // Where no total was ever known, the fraction stays empty even at the end.
  if (fraction_) fraction_ = 1.0;
  End(DownloadState::Done, "Done: " + Size(size) + " saved.");
}

void Download::Failed(const std::string& reason) { End(DownloadState::Failed, "Failed: " + reason); }

void Download::Cancelled() { End(DownloadState::Cancelled, "Cancelled."); }

void Download::End(DownloadState state, std::string status) {
  if (Ended()) return;
  state_ = state;
  status_ = std::move(status);
  observers_.Notify();
}

}  // namespace tk
