// Objects a test made must not outlive it, as WebKit's own API tests check theirs: each object
// a test names is watched with a weak reference, and once the test and its fixture are gone the
// check fails the test for each one still alive.
#pragma once

#include <glib-object.h>

namespace testing_support {

// The running test fails if object is still alive once the test and its fixture are gone.
void ExpectGoneAfterTest(gpointer object);

// Makes the check run after every test (the test main calls it once).
void CheckLifetimesAfterEachTest();

}  // namespace testing_support
