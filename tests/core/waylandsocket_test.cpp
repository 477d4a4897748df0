// An absolute WAYLAND_DISPLAY (a nested compositor's, a remote session's) becomes a name in the
// runtime directory, where WebKit's sandbox passes sockets on to a page's process.
#include "toolkit/core/waylandsocket.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(WaylandSocket, AnAbsoluteSocketIsLinkedFromTheRuntimeFolderAndNamedFromTheRuntimeDirectory) {
  char pattern[] = "/tmp/runtime-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path runtime = pattern;
  const fs::path folder = runtime / "program-42";
  fs::create_directory(folder);
  const struct {
    const char* display;
    std::string folder;
    std::optional<std::string> named;
  } cases[] = {
      {"wayland-0", folder, "wayland-0"},  // already in the runtime directory
      {"/tmp/nested/wayland-1", folder, "program-42/wayland-socket"},
      {"/tmp/nested/wayland-2", folder, "program-42/wayland-socket"},  // asked again: the link is replaced
      {"/tmp/nested/wayland-3", "", std::nullopt},                     // no runtime folder to link from
      {"/tmp/nested/wayland-4", "/tmp/elsewhere", std::nullopt},       // a folder outside it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(tk::WaylandDisplayInRuntimeDirectory(c.display, c.folder.empty() ? "" : runtime.string(), c.folder),
              c.named);
    if (c.named && *c.named != c.display) {
      EXPECT_EQ(fs::read_symlink(runtime / *c.named), c.display);
    }
  }
  fs::remove_all(runtime);
}

}  // namespace
