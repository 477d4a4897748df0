// Download: one download as the user sees it, and the one place its state is kept: where the
// file goes, how far it has come, how it ended, and the status line that says so. Whoever carries
// it out reports to it; its window, and tests, observe it. Nothing changes once it has ended.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/core/observers.h"

namespace tk {

enum class DownloadState { Asking, Running, Done, Failed, Cancelled };

class Download {
 public:
  // cancel asks whoever carries the download out to stop it.
  explicit Download(std::function<void()> cancel);
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  DownloadState State() const { return state_; }
  bool Ended() const;
  // The file chosen; empty while the user is asked.
  const std::string& Path() const { return path_; }
  // "Starting…", the bytes so far ("1.2 MB of 8.4 MB"), or how it ended ("Done: 8.4 MB saved.",
  // "Failed: <reason>", "Cancelled."); empty while the user is asked.
  const std::string& Status() const { return status_; }
  // How much of it has come, where its size is known.
  std::optional<double> Fraction() const { return fraction_; }

  // The user asks it to stop; nothing happens once it has ended.
  void Cancel();
  // Calls changed after each change, for as long as the subscription lives.
  [[nodiscard]] Subscription Watch(std::function<void()> changed) { return observers_.Add(std::move(changed)); }

  // What whoever carries it out reports.
  void Accepted(std::string path);                             // the user chose where: it runs
  void Progress(std::uint64_t received, std::uint64_t total);  // total 0: the size is not known
  void Finished(std::uint64_t size);
  void Failed(const std::string& reason);
  void Cancelled();

 private:
  void End(DownloadState state, std::string status);

  std::function<void()> cancel_;
  DownloadState state_ = DownloadState::Asking;
  std::string path_;
  std::string status_;
  std::optional<double> fraction_;
  Observers<> observers_;
};

}  // namespace tk
