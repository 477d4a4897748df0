// Printing a page leaves no trace, and one print box is open at a time. GTK's print box, asked
// to print to a file, proposes output.pdf in the folder the program was started from, and its
// file backend notes the file in the desktop's recent files once written. Here the box proposes
// the page's title, made a plain safe name as a download's is (filenames.h), in the folder the
// downloads' save question proposes; the note GTK makes is taken out again (recentfiles.h). The
// box is modal to the view's window, and while it is open no other comes, from the user or from
// the page.
#pragma once

#include <webkit2/webkit2.h>

namespace tk {

class Printing {
 public:
  explicit Printing(WebKitWebView* view) : view_(view) {}
  Printing(const Printing&) = delete;
  Printing& operator=(const Printing&) = delete;

  // Opens the print box for the page shown and returns once it is answered; operation: the
  // page's own request, or none for the user's. False when a box is already open.
  bool Run(WebKitPrintOperation* operation = nullptr);
  bool Open() const { return open_; }

 private:
  WebKitWebView* view_;
  bool open_ = false;
};

}  // namespace tk
