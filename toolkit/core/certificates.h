// Asking a server for its certificate outside the web engine, with the same TLS library and
// trust store the engine uses (GIO's): what the engine would find wrong with it, found again.
// The web browser uses it where the engine reports a load that failed on its certificate as a
// load that was cancelled, so that the page naming the problem still shows.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace tk {

// One check on its way. done is called once, from the main loop, with the problems found: none
// where the server's certificate verified or where no TLS connection could be made (the check
// tells of certificates, not of networks). Nothing is called once the check has gone. done is
// the check's last act: the check may be destroyed from inside it (its owner, who waited for
// the answer, typically moves on there).
class CertificateCheck {
 public:
  // address: an https address (IsHttps in address.h); the server is the one it names (port 443
  // unless it says).
  CertificateCheck(const std::string& address, std::function<void(GTlsCertificateFlags)> done);
  ~CertificateCheck();
  CertificateCheck(const CertificateCheck&) = delete;
  CertificateCheck& operator=(const CertificateCheck&) = delete;

 private:
  struct Call;
  Call* call_;  // owned by the connection on its way: its end deletes it
};

}  // namespace tk
