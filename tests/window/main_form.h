// The main form built as the program builds it, shown, with its first page loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Unit1.h"
#include "support/main_loop.h"
#include "support/page.h"

class MainForm : public testing::Test {
 protected:
  void SetUp() override {
    form = tk::BuildForm<TForm1>();
    watcher = std::make_unique<testing_support::LoadWatcher>(form->WebBrowser1->View());
    form->Show();
    ASSERT_TRUE(testing_support::RunUntil([&] { return gtk_widget_get_mapped(form->WebBrowser1->Widget()); }));
    // There is no window manager: give the window the keyboard focus as one would.
    gtk_window_present(form->Window());
    ASSERT_TRUE(testing_support::RunUntil([&] { return gtk_window_is_active(form->Window()); }));
    // The start page was asked for before the watcher existed; wait until it is shown.
    ASSERT_TRUE(testing_support::RunUntil([&] {
      return !webkit_web_view_is_loading(view()) &&
             testing_support::Evaluate(view(), "document.readyState") == "complete";
    }));
  }
  WebKitWebView* view() const { return form->WebBrowser1->View(); }
  // Waits for the view to finish count more loads than it had so far.
  bool WaitForLoads(int count = 1) { return watcher->WaitForFinished(watcher->Finished() + count); }

  std::unique_ptr<TForm1> form;
  std::unique_ptr<testing_support::LoadWatcher> watcher;
};
