// A browsing session that gives a page every chance to store something, in a home of its own
// (this test program runs with HOME and the XDG directories in a directory it empties first).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/processes.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Every file under the home (the GL drivers' shader caches among them: they are off, since a
// page's WebGL shaders would be written there).
std::vector<std::string> FilesUnder(const fs::path& home) {
  std::vector<std::string> files;
  if (!fs::exists(home)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(home))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), home).string());
  return files;
}

class Storage : public MainForm {
 protected:
  void SetUp() override {
    home = g_get_home_dir();
    ASSERT_NE(home.string().find("storage-home"), std::string::npos) << "must run in its own home";
    for (const auto& entry : fs::directory_iterator(home)) fs::remove_all(entry.path());
    MainForm::SetUp();
  }
  fs::path home;
};

TEST_F(Storage, ASessionThatTriesToStoreEverythingLeavesNoWebData) {
  HttpServer server;
  server.Page("/store",
              "<script>"
              "document.cookie = 'script=1; max-age=999999';"
              "localStorage.setItem('kept', 'x'.repeat(100000));"
              "sessionStorage.setItem('session', 'y');"
              "const open = indexedDB.open('db', 1);"
              "open.onupgradeneeded = () => open.result.createObjectStore('s');"
              "open.onsuccess = () => {"
              "  const t = open.result.transaction('s', 'readwrite');"
              "  t.objectStore('s').put('z'.repeat(100000), 'k');"
              "  t.oncomplete = () => { document.body.innerText = 'stored'; };"
              "};"
              "caches && caches.open('c').then(c => c.put('/store', new Response('w')));"
              "</script>",
              200, {{"Set-Cookie", "server=1; Max-Age=999999"}, {"Cache-Control", "max-age=999999"}});
  server.Page("/popups",
              "<style>*{margin:0} a{display:block;width:200px;height:100px}</style>"
              "<a target=_blank href=/store>open</a><script>window.open('/store')</script>");

  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/store")));
  ASSERT_TRUE(WaitForText(view(), "stored"));
  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/popups")));
  ASSERT_TRUE(WaitForLoads());
  ClickAt(form->WebBrowser1->Widget(), 100, 50);
  ASSERT_TRUE(WaitForText(view(), "stored"));
  for (pid_t pid : DescendantsNamed("WebKitWebProcess")) kill(pid, SIGKILL);
  ASSERT_TRUE(WaitForText(view(), "stopped working"));
  Click(form->ButtonReload->Widget());
  ASSERT_TRUE(WaitForText(view(), "stored"));

  form.reset();  // the window closes, as at the end of a session
  RunFor(500ms);
  EXPECT_EQ(FilesUnder(home), std::vector<std::string>{});
}

}  // namespace
