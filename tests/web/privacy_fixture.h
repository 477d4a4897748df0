// The web browser control in a shown window, with its pages from servers of several host names
// (support/named_hosts.h): the sites and third parties of the privacy tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/main_loop.h"
#include "support/named_hosts.h"
#include "support/page.h"
#include "support/test_form.h"
#include "toolkit/web/webbrowser.h"

namespace testing_support {

class BrowserOnNamedHosts : public testing::Test {
 protected:
  void SetUp() override {
    browser = form.Add<tk::TWebBrowser>({0, 0, 400, 300});
    // Its real size: the tests click into the page.
    browser->SetSizePlatformDefault(false);
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    ASSERT_TRUE(form.ShowAndWait());
  }
  WebKitWebView* view() const { return browser->View(); }

  // Navigates the control to address, as the user does, and waits for the load to finish.
  void Visit(const std::string& address) {
    LoadWatcher loads(view());
    browser->Navigate(tk::FromUtf8(address));
    ASSERT_TRUE(loads.WaitForFinished()) << address;
  }

  // Waits until the servers have had count requests whose address starts with prefix.
  std::vector<NamedHosts::Request> WaitForRequests(const std::string& prefix, size_t count = 1) {
    RunUntil([&] { return hosts.RequestsTo(prefix).size() >= count; });
    return hosts.RequestsTo(prefix);
  }

  // The parameters of a request's query, decoded.
  static std::map<std::string, std::string> QueryOf(const NamedHosts::Request& request) {
    std::map<std::string, std::string> parameters;
    const size_t question = request.address.find('?');
    if (question == std::string::npos) return parameters;
    GHashTable* table =
        g_uri_parse_params(request.address.c_str() + question + 1, -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
    if (!table) return parameters;
    GHashTableIter iterator;
    gpointer name, value;
    g_hash_table_iter_init(&iterator, table);
    while (g_hash_table_iter_next(&iterator, &name, &value))
      parameters[static_cast<char*>(name)] = static_cast<char*>(value);
    g_hash_table_unref(table);
    return parameters;
  }

  NamedHosts hosts;
  ProxiedSession session{hosts};
  TestForm form;
  tk::TWebBrowser* browser = nullptr;
};

}  // namespace testing_support
