#include "toolkit/web/trackerfilter.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "toolkit/core/exception.h"
#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/memoryfolder.h"

// The build's resource of the tracker filter (CMakeLists.txt: make-tracker-filter).
extern "C" GResource* tk_trackers_get_resource(void);

namespace tk {

TK_DEFINE_GPTR_DELETER(WebKitUserContentFilter, webkit_user_content_filter_unref);

namespace {

constexpr char kIdentifier[] = "trackers";
// WebKit's name for the file of a filter in its store.
constexpr char kFileName[] = "ContentRuleList-trackers";
constexpr char kCompiled[] = "/tk/trackers/ContentRuleList-trackers";
constexpr char kRules[] = "/tk/trackers/trackers.json";
// Loading takes milliseconds, compiling again a few seconds: past this, something is wrong, and
// pages load without waiting any longer (the filter still goes in should it come).
constexpr guint kLongestWaitSeconds = 15;

struct Filter {
  bool started = false;
  bool settled = false;
  RefPtr<WebKitUserContentManager> content;
  RefPtr<WebKitUserContentFilterStore> store;
  std::map<int, std::function<void()>> waiting;
  int next_id = 0;
};

Filter& TheFilter() {
  static Filter filter;
  return filter;
}

void Say(const std::string& what) { std::fprintf(stderr, "Trackers are not blocked: %s.\n", what.c_str()); }

gboolean RunWaiting(gpointer) {
  // Taken out first: a call may make or end others.
  std::map<int, std::function<void()>> calls = std::exchange(TheFilter().waiting, {});
  for (auto& [id, call] : calls) Guarded(call);
  return G_SOURCE_REMOVE;
}

void Settle() {
  if (std::exchange(TheFilter().settled, true)) return;
  RunWaiting(nullptr);
}

void Add(WebKitUserContentFilter* filter) {
  webkit_user_content_manager_add_filter(TheFilter().content.get(), filter);
  Settle();
}

void Compiled(GObject* store, GAsyncResult* result, gpointer) {
  Guarded([&] {
    GErrorPtr error;
    const GPtr<WebKitUserContentFilter> filter(
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, error.out()));
    if (filter)
      Add(filter.get());
    else
      Say(std::string("the engine refused the rules: ") + (error ? error->message : "no reason given"));
    Settle();
  });
}

// WebKitGTK loads a file of another format version by compiling it again from the rules it holds;
// should a later one refuse the file instead, the rules are compiled here.
void Loaded(GObject* store, GAsyncResult* result, gpointer) {
  Guarded([&] {
    const GPtr<WebKitUserContentFilter> filter(
        webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, nullptr));
    if (filter) return Add(filter.get());
    const GPtr<GBytes> rules(
        g_resource_lookup_data(tk_trackers_get_resource(), kRules, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    webkit_user_content_filter_store_save(WEBKIT_USER_CONTENT_FILTER_STORE(store), kIdentifier, rules.get(), nullptr,
                                          Compiled, nullptr);
  });
}

gboolean WaitedLongEnough(gpointer) {
  Guarded([] {
    if (TheFilter().settled) return;
    Say("the filter was not ready in time; it still applies once it is");
    Settle();
  });
  return G_SOURCE_REMOVE;
}

}  // namespace

void StartTrackerFilter(WebKitUserContentManager* content) {
  Filter& filter = TheFilter();
  if (std::exchange(filter.started, true)) return;
  filter.content = RefPtr<WebKitUserContentManager>(content);
  const std::string& folder = MemoryFolder("filters");
  if (folder.empty()) {
    Say("the engine takes its filters only from a folder, and there is none in memory (the runtime directory "
        "XDG_RUNTIME_DIR and /dev/shm are not held in memory)");
    return Settle();
  }
  const GPtr<GBytes> compiled(
      g_resource_lookup_data(tk_trackers_get_resource(), kCompiled, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(compiled.get(), &size));
  GErrorPtr error;
  if (!g_file_set_contents((folder + "/" + kFileName).c_str(), data, static_cast<gssize>(size), error.out())) {
    Say(std::string("cannot write the filter into ") + folder + ": " + error->message);
    return Settle();
  }
  filter.store = RefPtr<WebKitUserContentFilterStore>::Adopt(webkit_user_content_filter_store_new(folder.c_str()));
  webkit_user_content_filter_store_load(filter.store.get(), kIdentifier, nullptr, Loaded, nullptr);
  g_timeout_add_seconds(kLongestWaitSeconds, WaitedLongEnough, nullptr);
}

bool TrackerFilterSettled() { return TheFilter().settled; }

SettledCall::SettledCall(std::function<void()> then) : id_(TheFilter().next_id++) {
  TheFilter().waiting.emplace(id_, std::move(then));
  if (TheFilter().settled) g_idle_add(RunWaiting, nullptr);
}

SettledCall::~SettledCall() { TheFilter().waiting.erase(id_); }

}  // namespace tk
