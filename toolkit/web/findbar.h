// FindBar: finding text in the page a web view shows, as a small bar over the view's top right
// corner: a field, previous and next, the count ("2 of 5", "No matches") and close. It searches
// as the user types, regardless of case, and wraps around at either end; the current match is
// scrolled into view and becomes the page's selection. The engine counts the matches; which of
// them is current is counted here (findcount.h), as the bar steps through them, so a new search
// (a change in the field, opening the bar again, a new page) starts at the top of the page.
// Nothing of a search outlives the bar.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/findcount.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {

class FindBar {
 public:
  // The bar goes over the main child of overlay; view gives the view searched, or null once it
  // is gone.
  FindBar(GtkOverlay* overlay, std::function<WebKitWebView*()> view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  bool IsOpen() const;
  // The focus is in the bar (its field or one of its buttons).
  bool HasFocus() const;
  // Shows the bar with the focus in its field, the last search selected there, and searches
  // the page shown for it again.
  void Open();
  // Hides the bar, takes the highlighting off the page and gives the focus back to the view.
  void Close();
  // Moves to the next or previous match, wrapping around. Nothing happens with an empty field.
  void Next();
  void Previous();
  // A new document has been loaded: the search, if any, runs again in it.
  void PageLoaded();

 private:
  struct Calls;

  std::string FieldText() const;
  void Search();
  void Feed(findcount::Event event);
  void StartFromTheTop();
  void ShowCount(const std::string& shown);
  WebKitFindController* Controller() const;

  void FieldChanged();
  gboolean FieldKeyPressed(GdkEventKey* event);
  gboolean FieldClicked(GdkEventButton* event);
  void FieldSelectionChanged(GParamSpec* property);
  void PreviousClicked();
  void NextClicked();
  void CloseClicked();
  void FoundText(guint match_count);
  void FailedToFindText();
  void CountedMatches(guint match_count);

  std::function<WebKitWebView*()> view_;
  RefPtr<GtkWidget> bar_;
  GtkWidget* field_;
  GtkWidget* count_label_;
  findcount::Machine counting_;
  bool keep_field_selected_ = false;                          // opened, and the user has not acted in the field since
  std::vector<std::unique_ptr<WeakRef<GObject>>> connected_;  // what the bar's handlers are connected to
};

}  // namespace tk
