#include "toolkit/core/certificates.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/http_server.h"
#include "support/main_loop.h"

namespace {

using namespace testing_support;

std::string Https(std::string address) { return address.replace(0, 4, "https"); }

// None of these certificates is signed by anybody the system trusts: that much is named for
// each, as the engine names it (GLib promises one problem found, not every one).
TEST(CertificateCheck, NamesWhatIsWrongWithTheCertificateAndAsksTheServerNothing) {
  for (const char* certificate : {"loopback", "expired", "wrong-host"}) {
    SCOPED_TRACE(certificate);
    const std::string base = std::string(TEST_CERTIFICATES) + "/" + certificate;
    HttpServer secure(base + ".pem", base + ".key");
    std::optional<GTlsCertificateFlags> found;
    tk::CertificateCheck check(secure.Url("/page"), [&](GTlsCertificateFlags problems) { found = problems; });
    ASSERT_TRUE(RunUntil([&] { return found.has_value(); }));
    EXPECT_TRUE(*found & G_TLS_CERTIFICATE_UNKNOWN_CA) << *found;
    EXPECT_TRUE(secure.Requests().empty());
  }
}

TEST(CertificateCheck, AServerThatCannotBeReachedHasNoProblemToName) {
  std::string address;
  {
    HttpServer gone;
    address = Https(gone.Url("/page"));
  }
  std::optional<GTlsCertificateFlags> found;
  tk::CertificateCheck check(address, [&](GTlsCertificateFlags problems) { found = problems; });
  ASSERT_TRUE(RunUntil([&] { return found.has_value(); }));
  EXPECT_EQ(*found, GTlsCertificateFlags(0));
}

// Its owner moves on when it answers: the web browser's loading drops the stage holding it.
TEST(CertificateCheck, MayBeDestroyedFromInsideItsAnswer) {
  const std::string base = std::string(TEST_CERTIFICATES) + "/loopback";
  HttpServer secure(base + ".pem", base + ".key");
  std::unique_ptr<tk::CertificateCheck> check;
  int answers = 0;
  check = std::make_unique<tk::CertificateCheck>(secure.Url("/page"), [&](GTlsCertificateFlags) {
    ++answers;
    check.reset();
  });
  ASSERT_TRUE(RunUntil([&] { return !check; }));
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(answers, 1);
}

TEST(CertificateCheck, ACheckThatHasGoneCallsNothing) {
  const std::string base = std::string(TEST_CERTIFICATES) + "/loopback";
  HttpServer secure(base + ".pem", base + ".key");
  bool called = false;
  std::optional<tk::CertificateCheck> check(std::in_place, secure.Url("/page"),
                                            [&](GTlsCertificateFlags) { called = true; });
  check.reset();
  RunFor(std::chrono::milliseconds(500));
  EXPECT_FALSE(called);
}

}  // namespace
