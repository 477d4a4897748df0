#include "toolkit/web/downloads.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/core/filenames.h"
#include "toolkit/widgets/downloadwindow.h"
#include "toolkit/widgets/gtk_support.h"
#include "toolkit/widgets/savequestion.h"

namespace tk {
namespace {

constexpr const char* kManagerKey = "tk-downloads";
// The engine writes a download to its destination's name plus this until it is complete.
constexpr const char* kEngineWorkingSuffix = ".wkdownload";
// Progress is shown at most this often (in microseconds): data comes in 8 KB pieces.
constexpr gint64 kProgressInterval = 100 * 1000;

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// A name beside path that neither exists nor is the engine's working name of one that does.
// The download is written there, never to the name chosen: WebKitGTK 2.50 removes the file at its
// destination when a download ends short of complete, whether it was told not to replace it
// (BareDownloads.WebKitRemovesAFileItWasToldNotToReplace) or that it may, as when the user agreed
// to replace a file (BareDownloads.WebKitRemovesAFileItMayReplaceWhenTheDownloadIsCancelled), so
// a cancelled download would take the user's file with it.
std::string FreePartialPath(const std::string& path) {
  const std::string folder = TakeText(g_path_get_dirname(path.c_str()));
  const std::string name = TakeText(g_path_get_basename(path.c_str()));
  for (int attempt = 0;; ++attempt) {
    const std::string partial =
        TakeText(g_build_filename(folder.c_str(), PartialFileName(name, attempt).c_str(), nullptr));
    if (!Exists(partial) && !Exists(partial + kEngineWorkingSuffix)) return partial;
  }
}

GtkWindow* WindowOf(WebKitWebView* view) {
  if (!view) return nullptr;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// The length the response announced, when what arrives can be held against it: a body sent
// compressed arrives longer than announced.
guint64 AnnouncedLength(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return 0;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return 0;
  return webkit_uri_response_get_content_length(response);
}

class Manager;

// One download of the engine's, from its first word to its end, carried out for the user: it
// reports to its Download (download.h), which holds everything the user sees of it.
class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  Transfer(Manager& manager, WebKitDownload* download);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Start();
  bool AsksFor(WebKitWebView* view) const;

 private:
  gboolean DecideDestination(char* suggested_name);
  void ReceivedData(guint64 length);
  void Finished();
  void Failed(GError* error);
  void Answered(std::optional<std::string> path);
  void ShowProgress();
  void Fail(const std::string& reason);
  void Ended();
  void RemovePartial();
  void Cancel();

  Manager& manager_;
  RefPtr<WebKitDownload> download_;
  WeakRef<WebKitWebView> view_;
  std::shared_ptr<Download> shown_;  // made by Start
  std::string partial_;
  std::optional<std::string> failed_while_asking_;
  gint64 last_progress_ = 0;
};

// The downloads of one web context, and the windows that show them; lives as long as the context.
class Manager {
 public:
  explicit Manager(WebKitWebContext* context) { Connect<&Manager::Started>(context, "download-started", this); }
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  Subscription Watch(DownloadAccepted accepted) { return accepted_.Add(std::move(accepted)); }
  // The user chose where the download goes: its window opens over owner (the window of the
  // page it came from, if any), and whoever watches hears of it.
  void Accepted(const std::shared_ptr<Download>& download, GtkWindow* owner) {
    OpenWindow(download, owner);
    accepted_.Notify(download);
  }

  void Forget(const Transfer* ended) {
    // Later: the transfer may be the one whose signal is being handled now.
    deferred_.Post([this, ended] {
      std::erase_if(transfers_, [ended](const std::shared_ptr<Transfer>& t) { return t.get() == ended; });
    });
  }

 private:
  void Started(WebKitDownload* download) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    // One question at a time for a page: what it starts meanwhile stops here, before its body is read.
    if (std::any_of(transfers_.begin(), transfers_.end(), [view](const auto& t) { return t->AsksFor(view); })) {
      webkit_download_cancel(download);
      return;
    }
    transfers_.push_back(std::make_shared<Transfer>(*this, download));
    transfers_.back()->Start();
  }

  void OpenWindow(const std::shared_ptr<Download>& download, GtkWindow* owner) {
    const Download* shown = download.get();
    windows_[shown] = std::make_unique<DownloadWindow>(download, owner, [this, shown] {
      // Later: the window may be handling an event now.
      deferred_.Post([this, shown] { windows_.erase(shown); });
    });
  }

  std::vector<std::shared_ptr<Transfer>> transfers_;                    // until each ends
  std::map<const Download*, std::unique_ptr<DownloadWindow>> windows_;  // until each closes
  Observers<const std::shared_ptr<Download>&> accepted_;
  DeferredCalls deferred_;
};

Transfer::Transfer(Manager& manager, WebKitDownload* download)
    : manager_(manager), download_(download), view_(webkit_download_get_web_view(download)) {}

Transfer::~Transfer() { g_signal_handlers_disconnect_by_data(download_.get(), this); }

void Transfer::Start() {
  shown_ = std::make_shared<Download>([self = weak_from_this()] {
    if (const std::shared_ptr<Transfer> transfer = self.lock()) transfer->Cancel();
  });
  WebKitDownload* download = download_.get();
  Connect<&Transfer::DecideDestination>(download, "decide-destination", this);
  Connect<&Transfer::ReceivedData>(download, "received-data", this);
  Connect<&Transfer::Failed>(download, "failed", this);
  Connect<&Transfer::Finished>(download, "finished", this);
}

bool Transfer::AsksFor(WebKitWebView* view) const {
  return shown_->State() == DownloadState::Asking && view_.Get().get() == view;
}

gboolean Transfer::DecideDestination(char* suggested_name) {
  const SaveRequest request{WindowOf(view_.Get().get()), DefaultSaveFolder(),
                            SafeFileName(suggested_name ? suggested_name : "")};
  // The engine holds the response, reading no further, until a destination is set.
  std::weak_ptr<Transfer> self = weak_from_this();
  SaveQuestion().Ask(request, [self](std::optional<std::string> path) {
    if (const std::shared_ptr<Transfer> transfer = self.lock()) transfer->Answered(std::move(path));
  });
  return TRUE;
}

void Transfer::Answered(std::optional<std::string> path) {
  if (shown_->State() != DownloadState::Asking) return;
  if (!path) {
    shown_->Cancelled();
    webkit_download_cancel(download_.get());
    Ended();
    return;
  }
  shown_->Accepted(*path);
  manager_.Accepted(shown_, WindowOf(view_.Get().get()));
  if (failed_while_asking_) {
    Fail(*failed_while_asking_);
    return;
  }
  partial_ = FreePartialPath(*path);
  webkit_download_set_allow_overwrite(download_.get(), FALSE);
  webkit_download_set_destination(download_.get(), partial_.c_str());
  ShowProgress();
}

void Transfer::ReceivedData(guint64) {
  if (shown_->State() != DownloadState::Running) return;
  const gint64 now = g_get_monotonic_time();
  if (now - last_progress_ < kProgressInterval) return;
  last_progress_ = now;
  ShowProgress();
}

void Transfer::ShowProgress() {
  shown_->Progress(webkit_download_get_received_data_length(download_.get()), AnnouncedLength(download_.get()));
}

void Transfer::Finished() {
  // Also raised after "failed": only a download still running has finished well.
  if (shown_->State() != DownloadState::Running) return;
  const guint64 received = webkit_download_get_received_data_length(download_.get());
  const guint64 announced = AnnouncedLength(download_.get());
  // WebKitGTK 2.50 takes a connection that closes early for the end of the file
  // (BareDownloads.WebKitTakesAConnectionCutShortForTheEndOfTheFile shows it).
  if (announced > 0 && received < announced) {
    Fail("the connection ended after " + TakeText(g_format_size(received)) + " of " +
         TakeText(g_format_size(announced)) + ".");
    return;
  }
  if (g_rename(partial_.c_str(), shown_->Path().c_str()) != 0) {
    Fail(std::string("cannot save the file: ") + g_strerror(errno));
    return;
  }
  shown_->Finished(received);
  Ended();
}

void Transfer::Failed(GError* error) {
  const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  if (shown_->State() == DownloadState::Asking) {
    // Reported once the user has answered: the question stays until then.
    failed_while_asking_ = cancelled ? "cancelled before it was saved." : error->message;
    return;
  }
  if (shown_->State() != DownloadState::Running) return;
  if (cancelled) {
    RemovePartial();
    shown_->Cancelled();
    Ended();
  } else {
    Fail(error->message);
  }
}

void Transfer::Fail(const std::string& reason) {
  RemovePartial();
  shown_->Failed(reason);
  Ended();
}

void Transfer::Ended() { manager_.Forget(this); }

void Transfer::RemovePartial() {
  // The engine removes its own files when it fails or is cancelled; what it finished early is
  // ours to remove.
  if (partial_.empty()) return;
  g_remove(partial_.c_str());
  g_remove((partial_ + kEngineWorkingSuffix).c_str());
}

void Transfer::Cancel() {
  if (shown_->State() == DownloadState::Running) webkit_download_cancel(download_.get());
}

void ForgetManager(gpointer manager) { delete static_cast<Manager*>(manager); }

gboolean DownloadUnshowable(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                            gpointer) noexcept {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision) ||
      webkit_response_policy_decision_is_mime_type_supported(response_decision))
    return FALSE;
  // Only a body: "no content" and errors stay with the page.
  const guint status =
      webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(response_decision));
  if (status < 200 || status > 299 || status == 204 || status == 205) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

}  // namespace

void ManageDownloads(WebKitWebContext* context) {
  if (g_object_get_data(G_OBJECT(context), kManagerKey)) return;
  g_object_set_data_full(G_OBJECT(context), kManagerKey, new Manager(context), ForgetManager);
}

void DownloadWhatCannotBeShown(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(DownloadUnshowable), nullptr);
}

Subscription WatchDownloads(WebKitWebContext* context, DownloadAccepted accepted) {
  auto* manager = static_cast<Manager*>(g_object_get_data(G_OBJECT(context), kManagerKey));
  return manager ? manager->Watch(std::move(accepted)) : Subscription();
}

}  // namespace tk
