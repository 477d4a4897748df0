// A system where WebKit's sandbox cannot run: the check answers no before the application
// starts (this test program's own), as it would without bwrap or user namespaces.
#include <gtest/gtest.h>

#include "main_form.h"
#include "support/http_server.h"
#include "support/processes.h"
#include "toolkit/core/sandbox.h"

namespace {

using namespace testing_support;

const tk::ScopedOverride<tk::SandboxCheck> no_sandbox(tk::SandboxCheckSlot(), [] { return false; });

TEST_F(MainForm, WhereTheSandboxCannotRunPagesStillLoadUnsandboxed) {
  HttpServer server;
  server.Page("/one", "<p>page one</p>");
  form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/one")));
  ASSERT_TRUE(WaitForText(view(), "page one"));
  EXPECT_TRUE(DescendantsNamed("bwrap").empty());
  EXPECT_FALSE(DescendantsNamed("WebKitWebProcess").empty());
}

}  // namespace
