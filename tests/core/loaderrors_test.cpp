// The class of each failure, from the errors WebKitGTK 2.50 reports on this platform (measured
// with the failing case named in each row) and the ones its headers and GIO's document.
#include "toolkit/core/loaderrors.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using tk::LoadErrorClass;

// Domain and code only mean something together. Code 0 is TooManyRedirects with an empty domain,
// Other in the soup session domain and CannotShow in WebKitInternal.
struct Row {
  // The text of the error's quark. WebKit and soup codes are plain numbers in the table because
  // only GIO's header is included here.
  const char* domain;
  int code;
  LoadErrorClass expected;
  // Empty where nothing was measured, never null, since the failure message streams it.
  const char* measured;  // the case that gives it, where one was measured
};

// The fixture holds nothing; it only lets GoogleTest run one test per row, so a wrong row does not
// hide the ones after it.
class LoadErrors : public testing::TestWithParam<Row> {};

TEST_P(LoadErrors, EachReportedErrorHasItsClass) {
  const Row& row = GetParam();
  // Compares the names rather than the enum values, so that a failure prints words. This tells two
  // classes apart only as long as NameOf gives them different names.
  EXPECT_EQ(tk::NameOf(tk::ClassOfLoadError(row.domain, row.code)), tk::NameOf(row.expected))
      << row.domain << " " << row.code << " (" << row.measured << ")";
}

// Besides the codes with a class of their own, the table holds some that have none, such as 399 in
// WebKitNetworkError and 199 in WebKitPolicyError, to show that a known domain falls back to Other
// code by code. The last row does the same for an unknown domain, where the code must not be
// looked at. A new class for a code needs its row here, and a row that says Other today has to
// change with it.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadErrors,
    testing::Values(
        Row{"g-resolver-error-quark", G_RESOLVER_ERROR_NOT_FOUND, LoadErrorClass::NoSuchHost, "no-such-host.invalid"},
        Row{"g-resolver-error-quark", G_RESOLVER_ERROR_TEMPORARY_FAILURE, LoadErrorClass::NoSuchHost, ""},
        Row{"g-resolver-error-quark", G_RESOLVER_ERROR_INTERNAL, LoadErrorClass::Other, ""},
        Row{"g-io-error-quark", G_IO_ERROR_CONNECTION_REFUSED, LoadErrorClass::Refused, "a free port on loopback"},
        Row{"g-io-error-quark", G_IO_ERROR_TIMED_OUT, LoadErrorClass::TimedOut,
            "a listener whose queue is full, SYNs dropped"},
        Row{"g-io-error-quark", G_IO_ERROR_CONNECTION_CLOSED, LoadErrorClass::ResetOrClosed,
            "a server resetting the connection (SO_LINGER 0)"},
        Row{"g-io-error-quark", G_IO_ERROR_PARTIAL_INPUT, LoadErrorClass::ResetOrClosed,
            "a server closing the connection without an answer"},
        Row{"g-io-error-quark", G_IO_ERROR_NOT_CONNECTED, LoadErrorClass::ResetOrClosed, ""},
        Row{"g-io-error-quark", G_IO_ERROR_CANCELLED, LoadErrorClass::Cancelled, ""},
        Row{"g-io-error-quark", G_IO_ERROR_NOT_FOUND, LoadErrorClass::Other, "file:///nonexistent"},
        Row{"g-io-error-quark", G_IO_ERROR_HOST_UNREACHABLE, LoadErrorClass::Other, ""},
        Row{"g-tls-error-quark", G_TLS_ERROR_BAD_CERTIFICATE, LoadErrorClass::Certificate, ""},
        Row{"g-tls-error-quark", G_TLS_ERROR_CERTIFICATE_REQUIRED, LoadErrorClass::Certificate, ""},
        Row{"g-tls-error-quark", G_TLS_ERROR_MISC, LoadErrorClass::Other, "https to a server speaking plain http"},
        Row{"", 0, LoadErrorClass::TooManyRedirects, "a page redirecting to itself"},
        Row{"soup-session-error-quark", 2, LoadErrorClass::TooManyRedirects, ""},
        Row{"soup-session-error-quark", 0, LoadErrorClass::Other, "an answer that is not HTTP"},
        Row{"WebKitNetworkError", 302, LoadErrorClass::Cancelled, "Stop"},
        Row{"WebKitNetworkError", 301, LoadErrorClass::CannotShow, ""},
        Row{"WebKitNetworkError", -1001, LoadErrorClass::TimedOut,
            "an upgraded http address whose https never answers"},
        Row{"WebKitNetworkError", 399, LoadErrorClass::Other, ""},
        Row{"WebKitNetworkError", 303, LoadErrorClass::Other, ""},
        Row{"WebKitPolicyError", 101, LoadErrorClass::CannotShow,
            "about:nothing, foo:bar, mailto: and tel: left to the engine, \"https://python tutorial\""},
        Row{"WebKitPolicyError", 100, LoadErrorClass::CannotShow, ""},
        Row{"WebKitPolicyError", 103, LoadErrorClass::CannotShow, ""},
        Row{"WebKitPolicyError", 102, LoadErrorClass::Cancelled, "a download taking the load over"},
        Row{"WebKitPolicyError", 104, LoadErrorClass::Blocked, "a content filter blocking the page"},
        Row{"WebKitPolicyError", 105, LoadErrorClass::Blocked, ""},
        Row{"WebKitPolicyError", 199, LoadErrorClass::Other, ""},
        Row{"WebKitInternal", 0, LoadErrorClass::CannotShow, "ftp://example.org/"},
        Row{"WebKitInternal", 1, LoadErrorClass::Other, ""},
        Row{"some-other-error-quark", 39, LoadErrorClass::Other, ""}));

}  // namespace
