#include "toolkit/core/certificates.h"

#include <memory>
#include <utility>

#include "toolkit/core/exception.h"
#include "toolkit/core/glib_ptr.h"

namespace tk {
namespace {

// A server that takes longer than this to answer is taken to have no certificate to tell of.
constexpr guint kTimeoutSeconds = 10;

}  // namespace

struct CertificateCheck::Call {
  Call(CertificateCheck* owner, std::function<void(GTlsCertificateFlags)> when_done)
      : check(owner), done(std::move(when_done)) {}

  CertificateCheck* check;  // null once the check has gone
  std::function<void(GTlsCertificateFlags)> done;
  RefPtr<GCancellable> cancellable = RefPtr<GCancellable>::Adopt(g_cancellable_new());
  RefPtr<GSocketClient> client = RefPtr<GSocketClient>::Adopt(g_socket_client_new());
  RefPtr<GIOStream> handshaking;  // the TLS connection, once the handshake starts
  GTlsCertificateFlags problems = GTlsCertificateFlags(0);

  ~Call() {
    g_signal_handlers_disconnect_by_data(client.get(), this);
    if (handshaking) g_signal_handlers_disconnect_by_data(handshaking.get(), this);
  }

  static void Event(GSocketClient*, GSocketClientEvent event, GSocketConnectable*, GIOStream* connection,
                    gpointer data) noexcept {
    auto* call = static_cast<Call*>(data);
    if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING || !G_IS_TLS_CLIENT_CONNECTION(connection)) return;
    call->handshaking = RefPtr<GIOStream>(connection);
    g_signal_connect(connection, "accept-certificate", G_CALLBACK(AcceptCertificate), call);
  }

  // Called only where the certificate did not verify: the problems are what is asked for.
  static gboolean AcceptCertificate(GTlsConnection*, GTlsCertificate*, GTlsCertificateFlags errors,
                                    gpointer data) noexcept {
    static_cast<Call*>(data)->problems = errors;
    return FALSE;
  }

  static void Connected(GObject* client, GAsyncResult* result, gpointer data) noexcept {
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GErrorPtr error;
    // Let go at once, which closes it: nothing is asked of the server.
    RefPtr<GSocketConnection>::Adopt(
        g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(client), result, error.out()));
    if (call->check) {
      call->check->call_ = nullptr;  // done may destroy the check: it then has nothing to cancel
      Guarded([&] { call->done(call->problems); });
    }
  }
};

CertificateCheck::CertificateCheck(const std::string& address, std::function<void(GTlsCertificateFlags)> done)
    : call_(new Call(this, std::move(done))) {
  GSocketClient* client = call_->client.get();
  g_socket_client_set_tls(client, TRUE);
  g_socket_client_set_timeout(client, kTimeoutSeconds);
  g_signal_connect(client, "event", G_CALLBACK(Call::Event), call_);
  g_socket_client_connect_to_uri_async(client, address.c_str(), 443, call_->cancellable.get(), Call::Connected, call_);
}

CertificateCheck::~CertificateCheck() {
  if (!call_) return;
  call_->check = nullptr;
  g_cancellable_cancel(call_->cancellable.get());
}

}  // namespace tk
