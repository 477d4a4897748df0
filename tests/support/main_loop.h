// Running the GTK main context from a test until something has happened.
#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

using namespace std::chrono_literals;

// Dispatches events until done() holds; false if timeout passed first.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s);

// Dispatches events for the given time.
void RunFor(std::chrono::milliseconds duration);

}  // namespace testing_support
