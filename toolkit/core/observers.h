// Observers: the callbacks something calls when it changes, each for as long as the Subscription
// it was added with lives. A callback may end any subscription while it runs, its own included,
// and the observed object may go meanwhile: a callback whose subscription has ended is not called.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tk {

// Keeps a callback on its list; ends it when it goes.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  ~Subscription() { End(); }
  Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      End();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }

  void End() {
    if (end_) std::exchange(end_, nullptr)();
  }

 private:
  std::function<void()> end_;
};

template <class... Args>
class Observers {
 public:
  Observers() = default;
  Observers(const Observers&) = delete;
  Observers& operator=(const Observers&) = delete;

  [[nodiscard]] Subscription Add(std::function<void(Args...)> callback) {
    auto entry = std::make_shared<Entry>(Entry{std::move(callback)});
    entries_->push_back(entry);
    return Subscription([list = std::weak_ptr<List>(entries_), weak = std::weak_ptr<Entry>(entry)] {
      const std::shared_ptr<Entry> ended = weak.lock();
      if (!ended) return;
      ended->callback = nullptr;
      if (const std::shared_ptr<List> entries = list.lock()) std::erase(*entries, ended);
    });
  }

  // Calls, in the order they were added, the callbacks subscribed now and still subscribed when
  // their turn comes.
  void Notify(const Args&... args) const {
    const List now = *entries_;
    for (const std::shared_ptr<Entry>& entry : now) {
      if (!entry->callback) continue;
      const std::function<void(Args...)> callback = entry->callback;  // it may end its subscription
      callback(args...);
    }
  }

 private:
  struct Entry {
    std::function<void(Args...)> callback;  // empty once its subscription has ended
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  std::shared_ptr<List> entries_ = std::make_shared<List>();
};

}  // namespace tk
