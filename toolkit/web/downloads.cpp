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
#include "toolkit/core/transfer.h"
#include "toolkit/widgets/downloadwindow.h"
#include "toolkit/widgets/gtk_support.h"
#include "toolkit/widgets/savequestion.h"

namespace tk {
namespace {

constexpr const char* kManagerKey = "tk-downloads";
// The engine writes a download to its destination's name plus this until it is complete.
constexpr const char* kEngineWorkingSuffix = ".wkdownload";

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

// One download of the engine's, from its first word to its end, carried out for the user: its
// stages are a transfer's (transfer.h), and it reports to its Download (download.h), which holds
// everything the user sees of it.
class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  Transfer(Manager& manager, WebKitDownload* download);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Start();
  bool AsksFor(WebKitWebView* view) const;

 private:
  struct Calls;

  gboolean DecideDestination(char* suggested_name);
  void ReceivedData(guint64 length);
  void Finished();
  void Failed(GError* error);
  void Feed(transfer::Event event);

  Manager& manager_;
  RefPtr<WebKitDownload> download_;
  WeakRef<WebKitWebView> view_;
  std::shared_ptr<Download> shown_;  // made by Start
  transfer::Machine machine_{FreePartialPath};
  bool forgotten_ = false;  // ended, and its manager told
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
    if (const std::shared_ptr<Transfer> alive = self.lock()) alive->Feed(transfer::CancelAsked{});
  });
  WebKitDownload* download = download_.get();
  Connect<&Transfer::DecideDestination>(download, "decide-destination", this);
  Connect<&Transfer::ReceivedData>(download, "received-data", this);
  Connect<&Transfer::Failed>(download, "failed", this);
  Connect<&Transfer::Finished>(download, "finished", this);
}

bool Transfer::AsksFor(WebKitWebView* view) const { return machine_.QuestionOpen() && view_.Get().get() == view; }

gboolean Transfer::DecideDestination(char* suggested_name) {
  const SaveRequest request{WindowOf(view_.Get().get()), DefaultSaveFolder(),
                            SafeFileName(suggested_name ? suggested_name : "")};
  // The engine holds the response, reading no further, until a destination is set.
  std::weak_ptr<Transfer> self = weak_from_this();
  SaveQuestion().Ask(request, [self](std::optional<std::string> path) {
    if (const std::shared_ptr<Transfer> alive = self.lock()) alive->Feed(transfer::Answered{std::move(path)});
  });
  return TRUE;
}

void Transfer::ReceivedData(guint64) { Feed(transfer::DataReceived{g_get_monotonic_time()}); }

void Transfer::Finished() {
  WebKitDownload* download = download_.get();
  Feed(transfer::EngineFinished{webkit_download_get_received_data_length(download), AnnouncedLength(download)});
}

void Transfer::Failed(GError* error) {
  const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  Feed(transfer::EngineFailed{cancelled, error->message});
}

// The calls that carry out each action of the transfer's machine.
struct Transfer::Calls {
  Transfer& owner;
  std::optional<transfer::Event>& result;  // of a rename, to be fed back

  void operator()(const transfer::ReportAccepted& action) const {
    owner.shown_->Accepted(action.path);
    owner.manager_.Accepted(owner.shown_, WindowOf(owner.view_.Get().get()));
  }
  void operator()(const transfer::SetDestination& action) const {
    webkit_download_set_allow_overwrite(owner.download_.get(), FALSE);
    webkit_download_set_destination(owner.download_.get(), action.partial.c_str());
  }
  void operator()(const transfer::ReportProgress&) const {
    WebKitDownload* download = owner.download_.get();
    owner.shown_->Progress(webkit_download_get_received_data_length(download), AnnouncedLength(download));
  }
  void operator()(const transfer::CancelEngine&) const { webkit_download_cancel(owner.download_.get()); }
  void operator()(const transfer::RemovePartial& action) const {
    g_remove(action.partial.c_str());
    g_remove((action.partial + kEngineWorkingSuffix).c_str());
  }
  void operator()(const transfer::Rename& action) const {
    std::optional<std::string> error;
    if (g_rename(action.partial.c_str(), action.chosen.c_str()) != 0) error = g_strerror(errno);
    result = transfer::Renamed{std::move(error)};
  }
  void operator()(const transfer::ReportDone& action) const { owner.shown_->Finished(action.size); }
  void operator()(const transfer::ReportFailed& action) const { owner.shown_->Failed(action.reason); }
  void operator()(const transfer::ReportCancelled&) const { owner.shown_->Cancelled(); }
};

void Transfer::Feed(transfer::Event event) {
  std::optional<transfer::Event> result;
  for (const transfer::Action& action : machine_.Feed(std::move(event))) std::visit(Calls{*this, result}, action);
  if (result) Feed(std::move(*result));
  // Cancelling the engine's download may report its failure at once, in a Feed of its own.
  if (machine_.HasEnded() && !std::exchange(forgotten_, true)) manager_.Forget(this);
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
