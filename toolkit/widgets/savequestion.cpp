#include "toolkit/widgets/savequestion.h"

#include "toolkit/widgets/gtk_support.h"

namespace tk {
namespace {

// One question on the screen: answered once, by the user's response or, if the dialog goes
// first (its parent window closed), as cancelled.
struct Pending {
  SaveAnswer answer;

  void Answer(std::optional<std::string> path) {
    if (!answer) return;
    SaveAnswer once = std::move(answer);
    answer = nullptr;
    Guarded([&] { once(std::move(path)); });
  }
};

// GTK 3.24's chooser notes the file chosen in the desktop's list of recent files as it accepts
// (the engine test SaveDialog.GtkNotesTheFileChosenInTheDesktopsRecentFiles shows it), and
// writes the list out a quarter of a second later. A note of what was downloaded is a record this
// layer never keeps, so while the question is open, and for a few seconds after, the entry for the
// file the chooser points at is taken out as soon as it appears, before the list is written.
// (Turning recent files off instead makes GTK write the desktop's list out empty, other programs'
// entries too.)
class RecentFilesGuard {
 public:
  explicit RecentFilesGuard(GtkFileChooser* chooser) : chooser_(chooser) {
    g_object_add_weak_pointer(G_OBJECT(chooser_), reinterpret_cast<gpointer*>(&chooser_));
    g_timeout_add_full(G_PRIORITY_DEFAULT, 20, Check, this, Forget);
  }
  ~RecentFilesGuard() {
    if (chooser_) g_object_remove_weak_pointer(G_OBJECT(chooser_), reinterpret_cast<gpointer*>(&chooser_));
  }
  RecentFilesGuard(const RecentFilesGuard&) = delete;
  RecentFilesGuard& operator=(const RecentFilesGuard&) = delete;

 private:
  static constexpr gint64 kAfterwards = 3 * G_USEC_PER_SEC;

  static gboolean Check(gpointer self) noexcept { return static_cast<RecentFilesGuard*>(self)->Check(); }
  static void Forget(gpointer self) { delete static_cast<RecentFilesGuard*>(self); }

  gboolean Check() {
    if (chooser_) {
      if (std::string uri = TakeText(gtk_file_chooser_get_uri(chooser_)); !uri.empty()) uri_ = std::move(uri);
      give_up_at_ = g_get_monotonic_time() + kAfterwards;
    }
    GtkRecentManager* recent = gtk_recent_manager_get_default();
    if (!uri_.empty() && GPtr<GtkRecentInfo>(gtk_recent_manager_lookup_item(recent, uri_.c_str(), nullptr)))
      gtk_recent_manager_remove_item(recent, uri_.c_str(), nullptr);
    return g_get_monotonic_time() < give_up_at_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  GtkFileChooser* chooser_;
  std::string uri_;
  gint64 give_up_at_ = 0;
};

void Responded(GtkDialog* dialog, int response, gpointer data) noexcept {
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT)
    if (const GPtr<char> file{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))}) path = file.get();
  // The dialog goes first, so that whatever the answer starts is not under a modal window.
  auto* pending = static_cast<Pending*>(data);
  const SaveAnswer answer = std::exchange(pending->answer, nullptr);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (answer) Guarded([&] { answer(std::move(path)); });
}

void Destroyed(GtkWidget*, gpointer data) noexcept { static_cast<Pending*>(data)->Answer(std::nullopt); }

void Forget(gpointer data, GClosure*) { delete static_cast<Pending*>(data); }

class GtkSaveQuestion : public ISaveQuestion {
 public:
  void Ask(const SaveRequest& request, SaveAnswer answer) override {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new("Save File", request.parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
    gtk_file_chooser_set_current_name(chooser, request.name.c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    auto* pending = new Pending{std::move(answer)};  // freed with the last of its handlers
    g_signal_connect_data(dialog, "response", G_CALLBACK(Responded), pending, nullptr, GConnectFlags(0));
    g_signal_connect_data(dialog, "destroy", G_CALLBACK(Destroyed), pending, Forget, GConnectFlags(0));
    new RecentFilesGuard(chooser);  // owned by its timer
    gtk_widget_show(dialog);
  }
};

}  // namespace

ISaveQuestion& SaveQuestion() { return *SaveQuestionSlot().Current(); }

Overridable<ISaveQuestion*>& SaveQuestionSlot() {
  static GtkSaveQuestion gtk_question;
  static Overridable<ISaveQuestion*> slot(&gtk_question);
  return slot;
}

std::string DefaultSaveFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

}  // namespace tk
