// FindBar: finding text in the page a web view shows, as a small bar over the view's top right
// corner: a field, previous and next, the count ("2 of 5", "No matches") and close. It searches
// as the user types, regardless of case, and wraps around at either end; the current match is
// scrolled into view and becomes the page's selection. The engine counts the matches; which of
// them is current is counted here, as the bar steps through them, so a new search (a change in
// the field, opening the bar again, a new page) starts at the top of the page. Nothing of a
// search outlives the bar.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // What the engine's next answer is an answer to: each search call gets one, in order.
  enum class Step { First, Forward, Backward };

  void Search();
  void StartFromTheTop();
  void Move(Step step);
  void ShowCount();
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
  std::string text_;                  // what the engine was last asked to find
  std::deque<Step> pending_;          // search calls not answered yet
  int counts_pending_ = 0;            // count calls not answered yet
  guint count_ = 0;                   // matches of text_ in the page, as the engine counted them
  guint index_ = 0;                   // the current one, from 1; 0 when there is none
  bool answered_ = false;             // the engine has answered the last search
  bool keep_field_selected_ = false;  // opened, and the user has not acted in the field since
  std::vector<std::unique_ptr<WeakRef<GObject>>> connected_;  // what the bar's handlers are connected to
};

}  // namespace tk
