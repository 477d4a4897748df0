// What the engine keeps as files for a session, in a program whose runtime directory is held in
// memory (run by support/memory-runtime): an IndexedDB record with a Blob is stored and read
// back by the real engine, and what it wrote for it lies in the session's folder, none in the home.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/main_loop.h"
#include "support/page.h"
#include "support/stream_server.h"
#include "support/test_form.h"
#include "toolkit/core/runtimefolder.h"
#include "toolkit/core/sessionfiles.h"
#include "toolkit/web/webbrowser.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The files under root whose content holds text.
std::vector<std::string> FilesHolding(const fs::path& root, const std::string& text) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string content(std::istreambuf_iterator<char>(in), {});
    if (content.find(text) != std::string::npos) found.push_back(it->path());
  }
  return found;
}

constexpr char kStoreAndReadBack[] = R"(
var result = "";
var open = indexedDB.open("things", 1);
open.onupgradeneeded = () => open.result.createObjectStore("things");
open.onerror = () => result = "open: " + open.error;
open.onsuccess = () => {
  const db = open.result;
  const put = db.transaction("things", "readwrite");
  put.objectStore("things").put(new Blob([MARK], {type: "text/plain"}), "blob");
  put.onerror = put.onabort = () => result = "put: " + put.error;
  put.oncomplete = () => {
    const get = db.transaction("things").objectStore("things").get("blob");
    get.onerror = () => result = "get: " + get.error;
    get.onsuccess = () => get.result.text().then(text => result = "read: " + text, e => result = "text: " + e);
  };
};
)";

TEST(SessionFiles, AnIndexedDBBlobIsStoredInTheSessionFolderAndNothingOfItInTheHome) {
  ASSERT_TRUE(tk::InMemory(tk::RuntimeFolder())) << "run under support/memory-runtime";
  const std::string folder = tk::SessionFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(fs::path(folder).parent_path(), tk::RuntimeFolder());
  EXPECT_STREQ(g_getenv("TMPDIR"), folder.c_str());

  TestForm form;
  auto* browser = form.Add<tk::TWebBrowser>({0, 0, 320, 240});
  ASSERT_TRUE(form.ShowAndWait());
  StreamServer server;
  const std::string mark = "blob-" + std::to_string(g_get_real_time());
  server.Serve("/page", {"Content-Type: text/html\r\n",
                         "<script>const MARK = '" + mark + "';" + kStoreAndReadBack + "</script>"});
  LoadWatcher loads(browser->View());
  browser->Navigate(tk::FromUtf8(server.Url("/page")));
  ASSERT_TRUE(loads.WaitForFinished());
  ASSERT_TRUE(RunUntil([&] { return Evaluate(browser->View(), "result") != ""; }, 30s));
  EXPECT_EQ(Evaluate(browser->View(), "result"), "read: " + mark);

  EXPECT_FALSE(FilesHolding(folder, mark).empty());
  EXPECT_EQ(FilesHolding(g_get_home_dir(), mark), std::vector<std::string>{});
}

}  // namespace
