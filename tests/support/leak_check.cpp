/*
 * Hands the leak check and its pauses to LeakSanitizer when the compiler announces
 * AddressSanitizer, and compiles them to nothing otherwise.
 */
#include "support/leak_check.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_LEAK_CHECK 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TARNWICK_LEAK_CHECK 1
#endif

#ifdef TARNWICK_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

#ifdef TARNWICK_LEAK_CHECK
void CheckForLeaks() { __lsan_do_leak_check(); }
// LeakSanitizer counts these calls per thread, so pauses may nest.
LeaksUnchecked::LeaksUnchecked() { __lsan_disable(); }
LeaksUnchecked::~LeaksUnchecked() { __lsan_enable(); }
#else
void CheckForLeaks() {}
LeaksUnchecked::LeaksUnchecked() = default;
LeaksUnchecked::~LeaksUnchecked() = default;
#endif

}  // namespace testing_support
