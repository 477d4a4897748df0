// Downloads from the main window, with the real save dialog: in-process, its settings can be
// read (modal to the main window, save mode, asks before replacing), and it can be answered.
// The page's own file chooser is GTK's too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "main_form.h"
#include "support/input.h"
#include "support/stream_server.h"
#include "toolkit/downloads.h"
#include "toolkit/savequestion.h"
#include "toolkit/webengine.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

GtkFileChooserDialog* OpenFileChooser() {
  GtkFileChooserDialog* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      found = GTK_FILE_CHOOSER_DIALOG(item->data);
  g_list_free(toplevels);
  return found;
}

std::string Text(gchar* owned) {
  std::string text = owned ? owned : "";
  g_free(owned);
  return text;
}

class Downloads : public MainForm {};

TEST_F(Downloads, ThePagesFileIsOfferedInASaveDialogModalToTheMainWindowAndSavedWhereChosen) {
  StreamServer server;
  const std::string body(100 * 1024, 'x');
  server.Serve("/file", {"Content-Type: application/octet-stream\r\n"
                         "Content-Disposition: attachment; filename=\"../.notes.txt\"\r\n",
                         body});
  server.Serve("/page", {"Content-Type: text/html\r\n", "<script>location.href='/file'</script>"});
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

  char* made = g_dir_make_tmp("chosen-XXXXXX", nullptr);
  const fs::path folder = made;
  g_free(made);
  const fs::path chosen = folder / "my notes.txt";
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, "my notes.txt");
  ASSERT_TRUE(RunUntil([&] { return Text(gtk_file_chooser_get_filename(chooser)) == chosen.string(); }));
  // As its Save button does; the chooser checks the file first, then answers.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  EXPECT_TRUE(RunUntil([] { return OpenFileChooser() == nullptr; }));

  GtkWindow* progress = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    for (const tk::DownloadInfo& info : tk::Downloads(tk::SharedWebContext()))
      if (info.path == chosen.string() && info.state == tk::DownloadState::Done) {
        progress = info.window;
        return true;
      }
    return false;
  }));
  // Its window stays over the main window, which it leaves free to use.
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(progress), form->Window());
  EXPECT_FALSE(gtk_window_get_modal(progress));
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
  ClickAt(form->WebBrowser1->Widget(), 100, 50);
  ASSERT_TRUE(RunUntil([] { return OpenFileChooser() != nullptr; }));
  GtkWindow* chooser = GTK_WINDOW(OpenFileChooser());
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_TRUE(gtk_window_get_modal(chooser));
  EXPECT_EQ(gtk_window_get_transient_for(chooser), form->Window());
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(RunUntil([] { return OpenFileChooser() == nullptr; }));
}

}  // namespace
