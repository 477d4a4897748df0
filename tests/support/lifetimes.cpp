#include "support/lifetimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/main_loop.h"

namespace testing_support {
namespace {

// What WebKit and GTK hold a little longer than the widgets that used it (a view whose script
// answer is on its way, a download's last report) they let go of from the main loop, within
// moments; a reference that nobody lets go of stays past this.
constexpr auto kLettingGo = 10s;

std::vector<GObject*>& Watched() {
  static std::vector<GObject*> watched;
  return watched;
}

void Finalized(gpointer, GObject* gone) { std::erase(Watched(), gone); }

class LifetimeCheck : public testing::EmptyTestEventListener {
  // Runs before the result is printed: OnTestEnd goes to listeners in the reverse order.
  void OnTestEnd(const testing::TestInfo&) override {
    if (Watched().empty()) return;
    if (RunUntil([] { return Watched().empty(); }, kLettingGo)) return;
    std::string alive;
    for (GObject* object : Watched()) {
      alive += std::string(" ") + G_OBJECT_TYPE_NAME(object) + " (" + std::to_string(object->ref_count) + " refs)";
      g_object_weak_unref(object, Finalized, nullptr);
    }
    Watched().clear();
    ADD_FAILURE() << "outlived the test:" << alive;
  }
};

}  // namespace

void ExpectGoneAfterTest(gpointer object) {
  g_object_weak_ref(G_OBJECT(object), Finalized, nullptr);
  Watched().push_back(G_OBJECT(object));
}

void CheckLifetimesAfterEachTest() { testing::UnitTest::GetInstance()->listeners().Append(new LifetimeCheck); }

}  // namespace testing_support
