// Makes the tracker filter when the program is built: converts the tracker lists (Adblock Plus
// syntax, data/trackers/) into WebKit's content rule list and compiles that with WebKit's content
// filter store, as the program would at start, so that the program only loads the result
// (toolkit/web/trackerfilter.h): compiling at start costs seconds of CPU on every start.
//
//   make-tracker-filter LIST... FOLDER
//
// writes FOLDER/trackers.json (the rules) and FOLDER/ContentRuleList-trackers (compiled; it
// holds the rules too, from which a newer WebKit compiles it again).
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "toolkit/core/exception.h"
#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/trackerrules.h"

namespace {

using tk::GErrorPtr;
using tk::GPtr;

struct Compile {
  GPtr<GMainLoop> loop{g_main_loop_new(nullptr, FALSE)};
  bool done = false;
  std::string error;
};

void Compiled(GObject* store, GAsyncResult* result, gpointer data) {
  tk::Guarded([&] {
    auto* compile = static_cast<Compile*>(data);
    GErrorPtr error;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, error.out());
    if (filter)
      webkit_user_content_filter_unref(filter);
    else
      compile->error = error ? error->message : "no filter";
    compile->done = true;
    g_main_loop_quit(compile->loop.get());
  });
}

bool Read(const char* path, std::string& text) {
  char* contents = nullptr;
  gsize length = 0;
  GErrorPtr error;
  if (!g_file_get_contents(path, &contents, &length, error.out())) {
    std::fprintf(stderr, "make-tracker-filter: %s\n", error->message);
    return false;
  }
  text.append(GPtr<char>(contents).get(), length);
  text += '\n';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-tracker-filter LIST... FOLDER\n");
    return 2;
  }
  std::string lists;
  for (int i = 1; i < argc - 1; ++i)
    if (!Read(argv[i], lists)) return 1;
  const std::string folder = argv[argc - 1];
  const tk::trackers::Conversion conversion = tk::trackers::Convert(lists);
  GErrorPtr error;
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0 ||
      !g_file_set_contents((folder + "/trackers.json").c_str(), conversion.json.data(),
                           static_cast<gssize>(conversion.json.size()), error.out())) {
    std::fprintf(stderr, "make-tracker-filter: cannot write into %s\n", folder.c_str());
    return 1;
  }
  Compile compile;
  const tk::RefPtr<WebKitUserContentFilterStore> store =
      tk::RefPtr<WebKitUserContentFilterStore>::Adopt(webkit_user_content_filter_store_new(folder.c_str()));
  const GPtr<GBytes> json(g_bytes_new(conversion.json.data(), conversion.json.size()));
  webkit_user_content_filter_store_save(store.get(), "trackers", json.get(), nullptr, Compiled, &compile);
  if (!compile.done) g_main_loop_run(compile.loop.get());
  if (!compile.error.empty()) {
    std::fprintf(stderr, "make-tracker-filter: WebKit refused the rules: %s\n", compile.error.c_str());
    return 1;
  }
  std::printf("tracker filter: %d rules, %d of the lists' rules left out\n", conversion.converted, conversion.skipped);
  return 0;
}
