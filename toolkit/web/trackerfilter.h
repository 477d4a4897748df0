// The tracker filter: WebKit's content filter that blocks third-party loads from well-known
// tracking servers (EasyPrivacy's tracking-server sections, data/trackers/; the rules as
// trackerrules.h makes them). It is compiled when the program is built and embedded in it; at
// start it is written into a folder in memory (memoryfolder.h) and loaded from there, in
// milliseconds. An engine whose compiled format has changed since the build compiles it again
// from the rules the file holds (the rules are embedded too, should it refuse the file outright).
// Nothing is downloaded, and nothing of it reaches a disk: where there is no folder in memory
// nothing is blocked, and the program says so on its standard error.
//
// A page loaded before the filter is in place is not filtered: web loads the user asks for in
// the first moment wait for it (SettledCall).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace tk {

// Starts putting the filter into content (once; later calls do nothing). Views with content
// filter what they load from the moment it is in place.
void StartTrackerFilter(WebKitUserContentManager* content);

// Whether the filter is in place, or never will be (no folder in memory, or the engine refused
// it): nothing is to wait for.
bool TrackerFilterSettled();

// Runs then from the main loop once the filter has settled, unless the call has gone by then.
class SettledCall {
 public:
  explicit SettledCall(std::function<void()> then);
  ~SettledCall();
  SettledCall(const SettledCall&) = delete;
  SettledCall& operator=(const SettledCall&) = delete;

 private:
  int id_;
};

}  // namespace tk
