#include "toolkit/widgets/recentfiles.h"

#include <memory>
#include <utility>

#include "toolkit/widgets/gtk_support.h"

namespace tk {
namespace {

// Checks every 20 ms, as long as its source says the file may still be noted and a few
// seconds after: GTK notes it a moment after the dialog or the job is done.
class RecentFilesGuard {
 public:
  // source: the file's address now (empty while there is none yet), and whether it may still
  // be noted from now on without notice (its dialog or job still at work).
  using Source = std::function<std::string(bool& busy)>;

  explicit RecentFilesGuard(Source source) : source_(std::move(source)) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, 20, Check, this, Forget);
  }
  RecentFilesGuard(const RecentFilesGuard&) = delete;
  RecentFilesGuard& operator=(const RecentFilesGuard&) = delete;

 private:
  static constexpr gint64 kAfterwards = 3 * G_USEC_PER_SEC;

  static gboolean Check(gpointer self) noexcept {
    gboolean again = G_SOURCE_REMOVE;
    Guarded([&] { again = static_cast<RecentFilesGuard*>(self)->Check(); });
    return again;
  }
  static void Forget(gpointer self) { delete static_cast<RecentFilesGuard*>(self); }

  gboolean Check() {
    bool busy = false;
    if (std::string uri = source_(busy); !uri.empty()) uri_ = std::move(uri);
    if (busy) give_up_at_ = g_get_monotonic_time() + kAfterwards;
    GtkRecentManager* recent = gtk_recent_manager_get_default();
    if (!uri_.empty() && GPtr<GtkRecentInfo>(gtk_recent_manager_lookup_item(recent, uri_.c_str(), nullptr)))
      gtk_recent_manager_remove_item(recent, uri_.c_str(), nullptr);
    return g_get_monotonic_time() < give_up_at_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  Source source_;
  std::string uri_;
  gint64 give_up_at_ = g_get_monotonic_time() + kAfterwards;
};

}  // namespace

void KeepOutOfRecentFiles(GtkFileChooser* chooser) {
  auto weak = std::make_shared<WeakRef<GtkFileChooser>>(chooser);
  new RecentFilesGuard([weak](bool& busy) {  // owned by its timer
    const RefPtr<GtkFileChooser> open = weak->Get();
    busy = bool(open);
    return open ? TakeText(gtk_file_chooser_get_uri(open.get())) : std::string();
  });
}

void KeepOutOfRecentFiles(std::string uri, std::function<bool()> busy) {
  new RecentFilesGuard([uri = std::move(uri), busy = std::move(busy)](bool& still) {  // owned by its timer
    still = busy && busy();
    return uri;
  });
}

}  // namespace tk
