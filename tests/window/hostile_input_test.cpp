/*
 * Feeds awkward texts to the browser view, once through Navigate and once through the address
 * field with a Return key, and checks what the view shows afterwards. Cases() pairs each text with
 * the outcome expected of it, and Check() walks that table with the way in passed as a function,
 * so both tests hold to the same outcomes. The observer and the recorded dialogs gather over the
 * whole walk and are judged once, after the last case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "main_form.h"
#include "support/http_server.h"
#include "support/input.h"
#include "support/processes.h"
#include "support/recording_dialogs.h"

namespace {

using namespace testing_support;
using testing::HasSubstr;

const std::string kNothing = "";  // the page shown before stays

struct Case {
  const char* name;
  std::u16string text;
  std::string shown;  // a fragment of what the view shows afterwards, or kNothing
};

std::vector<Case> Cases() {
  const std::u16string lone_surrogate(1, char16_t(0xD800));
  return {
      {"1 MiB of text", std::u16string(1 << 20, u'a'), "Server not found"},
      {"control characters", u"\x01\x02\x1b[31m\x7f", "This address cannot be shown"},
      {"a lone NUL", std::u16string(1, u'\0'), kNothing},
      {"an unpaired surrogate", lone_surrogate, "This address cannot be shown"},
      {"an unpaired surrogate in an address", u"http://127.0.0.1/" + lone_surrogate, "Connection refused"},
      {"javascript:", u"javascript:alert(document.title)", kNothing},
      {"data:", u"data:text/html,<p>from data</p>", "from data"},
      {"an unknown scheme", u"tarnwick-unknown:x", "This address cannot be shown"},
      {"an IDN host", u"http://bücher.example/", "xn--bcher-kva.example"},
      {"a punycode host", u"http://xn--bcher-kva.example/", "xn--bcher-kva.example"},
      {"a port out of range", u"http://127.0.0.1:70000/", "This address cannot be shown"},
      {"a file that is missing", u"/nonexistent/tarnwick.html", "No such file or directory"},
      {"a directory", u"file:///etc/", "Name"},
  };
}

class HostileInput : public MainForm {
 protected:
  void SetUp() override {
    MainForm::SetUp();
    server.Page("/before", "<title>before</title><p>the page before</p>");
    // Made once the base SetUp has run, and before any case, so an alert from the first text on is
    // recorded.
    observer = std::make_unique<ViewObserver>(view());
  }

  // Gives each case's text to the view through enter(), from a loopback page, and checks that
  // the result is defined: a load, an error page or nothing, and never a crash or a hang.
  void Check(const std::function<void(const std::u16string&)>& enter) {
    // A failed ASSERT in the loop returns from Check at once, skipping the remaining cases and the
    // totals after it.
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.name);
      form->WebBrowser1->Navigate(tk::FromUtf8(server.Url("/before")));
      ASSERT_TRUE(WaitForText(view(), "the page before"));
      enter(c.text);
      // A load may not have begun when enter() returns; without this pause the wait below could
      // find the view idle and pass too early.
      RunFor(200ms);
      ASSERT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(view()); })) << "the view hangs";
      // No change gives no event to wait for, so a late load gets another 300 ms to show itself
      // before text and address are compared.
      if (c.shown == kNothing) {
        RunFor(300ms);
        EXPECT_EQ(ShownText(view()), "the page before");
        EXPECT_EQ(ViewUri(view()), server.Url("/before"));
      } else {
        EXPECT_TRUE(WaitForText(view(), c.shown)) << ShownText(view()).substr(0, 200);
      }
      // A page can stay on screen while its web process no longer responds; getting 42 back needs
      // a script to run there.
      EXPECT_EQ(Evaluate(view(), "6 * 7"), "42") << "the page answers";
      EXPECT_THAT(ShownText(view()), testing::Not(HasSubstr("stopped working")));
    }
    EXPECT_TRUE(observer->Alerts().empty()) << "no typed script ran";
    EXPECT_TRUE(dialogs.Shown().empty()) << "nothing raised";
    // WebKit keeps a few web processes for reuse; input must not leave more behind.
    EXPECT_LE(DescendantsNamed("WebKitWebProcess").size(), 4u);
  }

  HttpServer server;
  RecordingDialogs dialogs;
  std::unique_ptr<ViewObserver> observer;
};

TEST_F(HostileInput, NavigateGivesEveryTextADefinedResult) {
  Check([&](const std::u16string& text) { form->WebBrowser1->Navigate(text); });
}

TEST_F(HostileInput, TheAddressFieldGivesEveryTextADefinedResult) {
  Check([&](const std::u16string& text) {
    form->Edit1->SetText(text);
    gtk_widget_grab_focus(form->Edit1->Widget());
    SendKey(form->Edit1->Widget(), GDK_KEY_Return);
  });
}

}  // namespace
