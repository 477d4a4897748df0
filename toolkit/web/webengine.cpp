#include "toolkit/web/webengine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/sandbox.h"
#include "toolkit/core/sessionfiles.h"
#include "toolkit/core/startup.h"
#include "toolkit/core/waylandsocket.h"
#include "toolkit/web/downloads.h"
#include "toolkit/web/privacysignals.h"
#include "toolkit/web/trackerfilter.h"
#include "toolkit/web/webprocessextension.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

TK_DEFINE_GPTR_DELETER(WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free);
TK_DEFINE_GPTR_DELETER(WebKitFeatureList, webkit_feature_list_unref);

namespace {

// The environment that keeps session files off the disk is set first, before any thread runs or
// GL starts; the compositor's socket is made reachable for the sandbox before GTK opens it; the
// sandbox check runs while GTK starts; WebKit's network process starts (with the context), and
// the tracker filter loads, while the forms are built.
[[maybe_unused]] const bool kStartsEarly =
    AddStartupStep(StartupPhase::BeforeDisplay, KeepSessionFilesOffDisk) &&
    AddStartupStep(StartupPhase::BeforeDisplay, [] { SandboxReachesWaylandSocket(); }) &&
    AddStartupStep(StartupPhase::BeforeDisplay, StartSandboxProbe) &&
    AddStartupStep(StartupPhase::DisplayOpen, [] { SharedWebContext(); }) &&
    AddStartupStep(StartupPhase::DisplayOpen, [] { SharedContentManager(); });

constexpr unsigned kLeastLimitMiB = 1024, kMostLimitMiB = 4096;
// How often a web process measures itself against the limit: a page allocating fast overshoots
// by what it allocates in this time.
constexpr double kMemoryPollSeconds = 1.0;

std::optional<unsigned>& ChosenLimit() {
  static std::optional<unsigned> limit;
  return limit;
}

// A quarter leaves the desktop and other programs room; no real site needs more than a few GiB,
// and a small machine must still show a heavy one.
unsigned DefaultLimitMiB() {
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return kLeastLimitMiB;
  const unsigned long long ram_mib = static_cast<unsigned long long>(pages) * page_size / (1024 * 1024);
  return static_cast<unsigned>(std::clamp<unsigned long long>(ram_mib / 4, kLeastLimitMiB, kMostLimitMiB));
}

// A session's data lives in memory: in the engine's own (an ephemeral manager), or, where the
// session has a folder in memory, in files there, which the engine needs for some of it (an
// IndexedDB record with a Blob fails without). Cookies stay in the engine's memory either way:
// no cookie file is ever named.
RefPtr<WebKitWebsiteDataManager> NewFolderOrEphemeralManager() {
  const std::string& folder = SessionFolder();
  if (folder.empty()) return RefPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new_ephemeral());
  const std::string data = folder + "/data", cache = folder + "/cache";
  // The engine would keep its HTTP cache there too, which in a folder in memory is memory that
  // can grow to hundreds of MiB, where an ephemeral session keeps none (the pages' own memory
  // cache stays). A file where the engine makes the cache's folder leaves it without one.
  if (mkdir(cache.c_str(), 0700) == 0) std::ofstream(cache + "/WebKitCache");
  return RefPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
}

// WebKit's tracking prevention: a frame of another site gets no cookies (by script, by HTTP or
// through CookieStore), whatever site it lies in; its other storage the engine keeps per
// top-level site anyway. Its own records live with the session's data (in memory). No cookie
// policy is set: with it on, the engine applies its own, and blocking first parties' cookies
// would break every login.
RefPtr<WebKitWebsiteDataManager> NewDataManager() {
  RefPtr<WebKitWebsiteDataManager> data = NewFolderOrEphemeralManager();
  webkit_website_data_manager_set_itp_enabled(data.get(), TRUE);
  return data;
}

RefPtr<WebKitWebContext> NewContext() {
  // The engine ends a web process whose own measure passes the limit (the kill threshold is a
  // share of it; by default none, and the first measure comes after 30 s).
  const GPtr<WebKitMemoryPressureSettings> memory(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(memory.get(), PageMemoryLimit());
  webkit_memory_pressure_settings_set_kill_threshold(memory.get(), 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory.get(), kMemoryPollSeconds);
  const RefPtr<WebKitWebsiteDataManager> data = NewDataManager();
  RefPtr<WebKitWebContext> context = RefPtr<WebKitWebContext>::Adopt(WEBKIT_WEB_CONTEXT(g_object_new(
      WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), "memory-pressure-settings", memory.get(), nullptr)));
  webkit_web_context_set_sandbox_enabled(context.get(), SandboxAvailable());
  LoadWebProcessExtension(context.get());
  ManageDownloads(context.get());
  return context;
}

RefPtr<WebKitUserContentManager> NewContentManager() {
  RefPtr<WebKitUserContentManager> content = RefPtr<WebKitUserContentManager>::Adopt(webkit_user_content_manager_new());
  AddPrivacySignals(content.get());
  StartTrackerFilter(content.get());
  return content;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

WebKitWebContext* SharedWebContext() {
  static const RefPtr<WebKitWebContext> context = NewContext();
  return context.get();
}

WebKitUserContentManager* SharedContentManager() {
  static const RefPtr<WebKitUserContentManager> content = NewContentManager();
  return content.get();
}

void NoSpeculativeConnections(WebKitSettings* settings) {
  // The engine's names for them (WebKitGTK 2.42 and later); a version without one has nothing to
  // turn off there.
  static constexpr std::string_view kSpeculative[] = {"LinkPreconnect", "LinkPreconnectEarlyHints", "LinkDNSPrefetch",
                                                      "LinkPrefetch"};
  const GPtr<WebKitFeatureList> features(webkit_settings_get_all_features());
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    if (std::ranges::find(kSpeculative, webkit_feature_get_identifier(feature)) != std::end(kSpeculative))
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
}

void SetPageMemoryLimit(unsigned mebibytes) { ChosenLimit() = mebibytes; }

unsigned PageMemoryLimit() { return ChosenLimit().value_or(DefaultLimitMiB()); }

std::uint64_t WebProcessesOwnMemory() {
  // The web processes are below this one, inside the sandbox's processes where it runs.
  struct Process {
    pid_t parent;
    bool web;
  };
  std::map<pid_t, Process> processes;
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return 0;
  while (const dirent* entry = readdir(proc.get())) {
    const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 0) continue;
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream rest(stat.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    processes[pid] = {parent, stat.find("(WebKitWebProces") != std::string::npos};
  }
  std::uint64_t total = 0;
  for (const auto& [pid, process] : processes) {
    if (!process.web) continue;
    bool ours = false;
    for (pid_t up = process.parent; up > 1 && !ours; up = processes.count(up) ? processes[up].parent : 0)
      ours = up == getpid();
    if (!ours) continue;
    const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    const auto field = status.find("RssAnon:");
    if (field != std::string::npos) total += std::stoull(status.substr(field + 8)) * 1024;
  }
  return total;
}

}  // namespace tk
