// A bare WebKit program with nothing of the layer's, for the engine test of what becomes of a
// page's process when its program ends: it shows a page whose script never yields, writes the
// ids of its web processes to the file it is given once the script runs, closes its window and
// returns from main.
#include <dirent.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "toolkit/core/glib_ptr.h"

namespace {

// The page's process is a child: a new context runs no sandbox.
void WriteWebProcesses(const char* path) {
  std::ofstream pids(path);
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  while (const dirent* entry = readdir(proc.get())) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream file("/proc/" + std::string(entry->d_name) + "/stat");
    std::ostringstream text;
    text << file.rdbuf();
    const std::string stat = text.str();
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos || stat.find("(WebKitWebProces") == std::string::npos) continue;
    std::istringstream rest(stat.substr(name_end + 1));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == getpid()) pids << pid << "\n";
  }
}

// Sent by the page's script right before it takes the process: from then on the process runs
// the script and nothing else.
void ScriptStarting(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) { gtk_main_quit(); }

// The script never ran: the program fails.
gboolean GiveUp(gpointer) { std::exit(1); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  gtk_init(&argc, &argv);
  const auto context = tk::RefPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new_with_context(context.get());
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
  g_signal_connect(scripts, "script-message-received::stuck", G_CALLBACK(ScriptStarting), nullptr);
  webkit_user_content_manager_register_script_message_handler(scripts, "stuck");
  g_timeout_add_seconds(20, GiveUp, nullptr);
  webkit_web_view_load_html(
      WEBKIT_WEB_VIEW(view),
      "<script>setTimeout(() => { webkit.messageHandlers.stuck.postMessage(0); for (;;) {} }, 100)</script>", nullptr);
  gtk_main();
  WriteWebProcesses(argv[1]);
  gtk_widget_destroy(window);
  return 0;
}
