/*
 * Asks where to save with a modal GTK file chooser and hands the chosen path, or nothing, to a
 * callback. Ask builds the dialog, connects its signals and returns; the answer comes later
 * through Responded or, when the dialog is destroyed unanswered, through Destroyed. Both share one
 * Pending, whose callback is emptied as it is taken, so that it runs once.
 */
#include "toolkit/widgets/savequestion.h"

#include "toolkit/widgets/gtk_support.h"
#include "toolkit/widgets/recentfiles.h"

namespace tk {
namespace {

// One question on the screen: answered once, by the user's response or, if the dialog goes
// first (its parent window closed), as cancelled.
struct Pending {
  SaveAnswer answer;

  void Answer(std::optional<std::string> path) {
    if (!answer) return;
    SaveAnswer once = std::move(answer);
    // Moving from a std::function leaves it in an unspecified state, so it is emptied explicitly
    // for the test above to stop a second call.
    answer = nullptr;
    Guarded([&] { once(std::move(path)); });
  }
};

void Responded(GtkDialog* dialog, int response, gpointer data) noexcept {
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT)
    if (const GPtr<char> file{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))}) path = file.get();
  // The dialog goes first, so that whatever the answer starts is not under a modal window.
  auto* pending = static_cast<Pending*>(data);
  // Taken out before the destroy below, which emits "destroy" and so runs Destroyed: with the
  // callback still in place, an accepted path would be reported as cancelled. It is held in a
  // local because pending may be freed along with the dialog's handlers.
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
    // Forget is attached to this connection alone, so pending is deleted once.
    g_signal_connect_data(dialog, "destroy", G_CALLBACK(Destroyed), pending, Forget, GConnectFlags(0));
    KeepOutOfRecentFiles(chooser);
    gtk_widget_show(dialog);
  }
};

}  // namespace

ISaveQuestion& SaveQuestion() { return *SaveQuestionSlot().Current(); }

Overridable<ISaveQuestion*>& SaveQuestionSlot() {
  // Built before the slot that holds its address, and so destroyed after it.
  static GtkSaveQuestion gtk_question;
  static Overridable<ISaveQuestion*> slot(&gtk_question);
  return slot;
}

std::string DefaultSaveFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // The folder may be unset, or set but no longer on disk.
  if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

}  // namespace tk
