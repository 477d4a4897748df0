/*
 * Builds complete HTML documents, as strings, that tell the user why a page is not shown. Each
 * page function joins an address line and its own message into a body and hands it to LayerPage,
 * which adds the head, style and heading. Escaping happens where text enters the markup: LayerPage
 * escapes the title but inserts the body as it is.
 */
#include "toolkit/core/webpages.h"

namespace tk {

std::string LayerPage(std::string_view title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
         "</title><style>body{font-family:sans-serif;margin:2em;color:#333}h1{font-size:1.4em}"
         "code{word-break:break-all}</style></head><body><main role=\"alert\"><h1>" +
         EscapeHtml(title) + "</h1>" + body + "</main></body></html>";
}

std::string AddressLine(std::string_view uri) {
  // Abridged before it is escaped, so the cut cannot fall inside an entity such as "&amp;" and the
  // limit counts the address's own characters.
  return uri.empty() || uri == "about:blank" ? "" : "<p><code>" + EscapeHtml(Abridged(uri)) + "</code></p>";
}

std::string Abridged(std::string_view text) {
  const std::string whole(text);
  const glong length = g_utf8_strlen(whole.c_str(), static_cast<gssize>(whole.size()));
  if (static_cast<std::size_t>(length) <= kMostShown) return whole;
  // Counted in characters, not bytes, so no UTF-8 sequence is split: of 5000 characters, the first
  // 1000 and the last 999 stay, and the ellipsis makes 2000.
  const glong head = kMostShown / 2, tail = kMostShown - head - 1;
  const char* head_end = g_utf8_offset_to_pointer(whole.c_str(), head);
  return std::string(whole.c_str(), head_end) + "…" + g_utf8_offset_to_pointer(whole.c_str(), length - tail);
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Both quotes are covered, so the result also fits inside a quoted attribute. Bytes of
    // multibyte UTF-8 characters match no case and pass through unchanged.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string CrashPage(std::string_view uri) {
  return LayerPage(
      "This page stopped working",
      AddressLine(uri) + "<p>The process that showed it ended unexpectedly. Reload the page to load it again.</p>");
}

std::string StoppedPage(std::string_view uri) {
  return LayerPage(
      "This page did not respond",
      AddressLine(uri) + "<p>It was stopped because it did not respond. Reload the page to load it again.</p>");
}

std::string MemoryPage(std::string_view uri) {
  return LayerPage(
      "This page used too much memory",
      AddressLine(uri) + "<p>It was stopped because it used too much memory. Reload the page to try again.</p>");
}

std::string CertificatePage(std::string_view uri, GTlsCertificateFlags errors) {
  struct Problem {
    GTlsCertificateFlags flag;
    const char* text;
  };
  static constexpr Problem kProblems[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "It is issued by an authority that is not trusted (unknown issuer)."},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "It belongs to another site (wrong host name)."},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "It is not valid yet."},
      {G_TLS_CERTIFICATE_EXPIRED, "It has expired."},
      {G_TLS_CERTIFICATE_REVOKED, "It has been revoked."},
      {G_TLS_CERTIFICATE_INSECURE, "It uses an insecure algorithm."},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "It could not be checked."},
  };
  std::string list;
  // errors is a set of bits, so one certificate can list several problems, in the table's order.
  for (const Problem& problem : kProblems)
    if (errors & problem.flag) list += "<li>" + std::string(problem.text) + "</li>";
  // Reached when no bit of errors is in the table, zero included; the page then still gives a
  // reason.
  if (list.empty()) list = "<li>It could not be checked.</li>";
  return LayerPage(
      "This site's certificate is not valid",
      AddressLine(uri) + "<p>The connection is not secure, so the page was not loaded:</p><ul>" + list + "</ul>");
}

}  // namespace tk
