// The loading indicator's state: whether the view shows that it is loading, and how far. It
// shows from the moment a load is asked for (a command of the user's can take a moment to
// start) until the page has finished, failed or been stopped, whatever the load (a command, a
// link, a script). Pure: fed the engine's load events and the layer's own requests.
#pragma once

#include <variant>

namespace tk::progress {

// ---- Events ----

// The layer asked the view for a load (a command, a page of its own); it has not started yet.
struct Asked {};
// The engine started a load of the main frame (whoever asked for it).
struct Started {};
// The engine's estimate of how far the load is, 0 to 1.
struct Estimated {
  double fraction;
};
// A load ended (finished, failed or stopped); still_loading: a newer one is under way.
struct Finished {
  bool still_loading = false;
};
// The user stopped loading: nothing asked is on its way any more.
struct Stopped {};

using Event = std::variant<Asked, Started, Estimated, Finished, Stopped>;

// What the indicator shows.
struct Indicator {
  bool shown = false;
  double fraction = 0;  // how far, 0 to 1
  bool operator==(const Indicator&) const = default;
};

class Model {
 public:
  // How far a load shows before the engine has an estimate: some, so that the bar is seen.
  static constexpr double kFirstFraction = 0.1;

  Indicator Feed(const Event& event);
  Indicator Shown() const;

 private:
  struct Idle {};
  struct Waiting {};  // asked; not started
  struct Loading {
    double fraction;
  };
  void On(const Asked&);
  void On(const Started&);
  void On(const Estimated& event);
  void On(const Finished& event);
  void On(const Stopped&);

  std::variant<Idle, Waiting, Loading> stage_;
};

}  // namespace tk::progress
