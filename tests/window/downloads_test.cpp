// Downloads from the main window, with the real save dialog: in-process, its settings can be
// read (modal to the main window, save mode, asks before replacing), and it can be answered.
// The page's own file chooser is GTK's too.
#include "toolkit/web/downloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "main_form.h"
#include "support/input.h"
#include "support/stream_server.h"
#include "toolkit/web/webengine.h"
#include "toolkit/widgets/savequestion.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// GTK hands over the list but holds no reference for its entries, so the returned window is
// borrowed. A window without a title yields null and is passed over before the comparison.
GtkWindow* WindowTitled(const std::string& title) {
  const tk::GPtr<GList> toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item; item = item->next)
    if (const char* its = gtk_window_get_title(GTK_WINDOW(item->data)); its && title == its)
      return GTK_WINDOW(item->data);
  return nullptr;
}

// Hidden dialogs do not count, so a null result means that no chooser is on screen. The tests wait
// on this both for a dialog to open and for it to go. With several visible, the last in GTK's list
// is returned.
GtkFileChooserDialog* OpenFileChooser() {
  GtkFileChooserDialog* found = nullptr;
  const tk::GPtr<GList> toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item; item = item->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      found = GTK_FILE_CHOOSER_DIALOG(item->data);
  return found;
}

// For GTK getters whose result the caller must free: the string is handed over to TakeText, which
// lets the checks use such a getter inside one expression.
std::string Text(gchar* owned) { return tk::TakeText(owned); }

class Downloads : public MainForm {};

TEST_F(Downloads, ThePagesFileIsOfferedInASaveDialogModalToTheMainWindowAndSavedWhereChosen) {
  StreamServer server;
  const std::string body(100 * 1024, 'x');
  // The suggested name carries a parent folder and a leading dot. The dialog is expected to offer
  // it as "notes.txt", with both removed.
  server.Serve("/file", {"Content-Type: application/octet-stream\r\n"
                         "Content-Disposition: attachment; filename=\"../.notes.txt\"\r\n",
                         body});
  server.Serve("/page", {"Content-Type: text/html\r\n", "<script>location.href='/file'</script>"});
  // Holding shared pointers keeps each download readable after it has finished. The watch is set
  // up before the navigation, so the download cannot start unnoticed.
  std::vector<std::shared_ptr<tk::Download>> accepted;
  const tk::Subscription watching =
      tk::WatchDownloads(tk::SharedWebContext(), [&](const auto& download) { accepted.push_back(download); });
  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/page")));
  ASSERT_TRUE(RunUntil([] { return OpenFileChooser() != nullptr; }));
  GtkFileChooserDialog* dialog = OpenFileChooser();
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), form->Window());
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
  EXPECT_EQ(Text(gtk_file_chooser_get_current_name(chooser)), "notes.txt");
  // The chooser takes its folder a moment after it opens.
  EXPECT_TRUE(RunUntil([&] { return Text(gtk_file_chooser_get_current_folder(chooser)) == tk::DefaultSaveFolder(); }))
      << Text(gtk_file_chooser_get_current_folder(chooser));

  // GLib replaces the X's to make a new, empty folder, so no file of the chosen name exists there
  // and the replace question does not come up.
  const fs::path folder = tk::TakeText(g_dir_make_tmp("chosen-XXXXXX", nullptr));
  const fs::path chosen = folder / "my notes.txt";
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, "my notes.txt");
  // The chooser applies the folder asynchronously. Its full file name joins folder and name, so
  // waiting for that keeps the answer below from being given while the default folder is still in
  // force.
  ASSERT_TRUE(RunUntil([&] { return Text(gtk_file_chooser_get_filename(chooser)) == chosen.string(); }));
  // As its Save button does; the chooser checks the file first, then answers.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(RunUntil([] { return OpenFileChooser() == nullptr; }));

  // The dialog closes before the data is necessarily written, so the wait is for a download that
  // is both finished and bound to the chosen path.
  ASSERT_TRUE(RunUntil([&] {
    return std::any_of(accepted.begin(), accepted.end(), [&](const auto& download) {
      return download->Path() == chosen.string() && download->State() == tk::DownloadState::Done;
    });
  }));
  // Its window stays over the main window, which it leaves free to use.
  GtkWindow* progress = WindowTitled(chosen.filename().string() + " \u2013 Download");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(progress), form->Window());
  EXPECT_FALSE(gtk_window_get_modal(progress));
  // Binary mode keeps the bytes as they are, so all 102400 of them are compared with what the
  // server sent.
  std::ifstream saved(chosen, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), body);
  fs::remove_all(folder);
}

// WebKit's own chooser for <input type=file> belongs to the window of the page that asks.
TEST_F(Downloads, TheFileChooserOfAPageIsModalToTheMainWindow) {
  StreamServer server;
  server.Serve("/choose", {"Content-Type: text/html\r\n",
                           "<style>*{margin:0} input{width:300px;height:100px}</style><input type=file>"});
  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/choose")));
  ASSERT_TRUE(WaitForLoads());
  // The style removes the margins and makes the input 300 by 100, so this point lies well inside
  // it.
  ClickAt(form->WebBrowser1->Widget(), 100, 50);
  ASSERT_TRUE(RunUntil([] { return OpenFileChooser() != nullptr; }));
  GtkWindow* chooser = GTK_WINDOW(OpenFileChooser());
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_TRUE(gtk_window_get_modal(chooser));
  EXPECT_EQ(gtk_window_get_transient_for(chooser), form->Window());
  // Cancelling answers the page without a file and takes the modal dialog down before the form is
  // torn down.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([] { return OpenFileChooser() == nullptr; }));
}

}  // namespace
