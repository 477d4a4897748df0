/*
 * Builds the pages shown when there is no web page to show, and tells typed words from addresses.
 * LoadErrorPage picks fixed wording by error class, puts the host into it, and joins the address
 * line, the explanation and the advice into one body for LayerPage. NotAnAddressPage wraps typed
 * text in the same way, and IsWords decides from the text alone whether it is words.
 */
#include "toolkit/core/errorpages.h"

#include <glib.h>

#include "toolkit/core/glib_ptr.h"
#include "toolkit/core/statusbubble.h"
#include "toolkit/core/webpages.h"

namespace tk {
namespace {

struct Words {
  const char* title;
  const char* what;  // what happened, with %s for the host
  const char* try_this;
};

// The switch has no default label, so a compiler can warn when a new class is left out. Cancelled
// and Other share the general wording after it.
Words WordsFor(LoadErrorClass error_class) {
  switch (error_class) {
    case LoadErrorClass::NoSuchHost:
      return {"Server not found", "No server named %s could be found.",
              "Check the address for typing mistakes, and that this computer is connected to the network."};
    case LoadErrorClass::Refused:
      return {"Connection refused", "The server %s refused the connection: nothing answers at this address.",
              "The site may be down or may have moved. Check the address, and the port if it names one."};
    case LoadErrorClass::TimedOut:
      return {"The connection timed out", "The server %s did not answer in time.",
              "The site may be busy or down, or the network slow. Try again in a moment."};
    case LoadErrorClass::ResetOrClosed:
      return {"The connection was cut off", "The connection to %s ended before the page had arrived.",
              "The network or the server may have a problem. Try again in a moment."};
    case LoadErrorClass::TooManyRedirects:
      return {"This page redirects in a loop",
              "The server %s keeps sending the browser on to other addresses without end, or to one that "
              "cannot be followed.",
              "This is usually the site's fault. Try again later."};
    case LoadErrorClass::Certificate:
      return {"This site's certificate is not valid", "The connection to %s is not secure, so the page was not loaded.",
              "There is no way around this: the page may not be the site's own."};
    case LoadErrorClass::CannotShow:
      return {"This address cannot be shown", "This is not the address of a web page this browser can show.",
              "Check the address. Only web pages (http and https) and files can be shown here."};
    case LoadErrorClass::Blocked:
      return {"This page was blocked", "The page at %s was blocked by a content filter.",
              "The browser keeps this content from loading."};
    case LoadErrorClass::Cancelled:
    case LoadErrorClass::Other:
      break;
  }
  return {"This page could not be loaded", "Something went wrong loading the page from %s.", "Try again in a moment."};
}

// Escapes nothing: plain text must go through EscapeHtml before it gets here.
std::string Paragraph(const std::string& markup) { return "<p>" + markup + "</p>"; }

}  // namespace

std::string LoadErrorPage(std::string_view address, LoadErrorClass error_class, std::string_view detail) {
  const Words words = WordsFor(error_class);
  const std::string host = bubble::TargetOf(address).host;
  // Unlike try_this, this wording goes into the page as markup, so a & or < in the table's text
  // would have to be written as an entity.
  std::string what = words.what;
  // Fills the first %s only; the CannotShow wording has none and stays as it is. Where the address
  // yields no host, the whole address takes its place.
  if (const auto mark = what.find("%s"); mark != std::string::npos)
    what.replace(mark, 2, "<strong>" + EscapeHtml(host.empty() ? address : host) + "</strong>");
  std::string body = AddressLine(address) + Paragraph(what) + Paragraph(EscapeHtml(words.try_this));
  // The certificate wording says there is no way around the error, so an offer to reload would
  // contradict it.
  if (error_class != LoadErrorClass::Certificate) body += Paragraph("Reload the page to try again.");
  // Cancelled shares the general wording but does not show the engine's message.
  if (error_class == LoadErrorClass::Other && !detail.empty())
    body += Paragraph("The browser was told: " + EscapeHtml(Abridged(detail)));
  return LayerPage(words.title, body);
}

std::string NotAnAddressPage(std::string_view typed) {
  return LayerPage("This is not a web address",
                   Paragraph("<code>" + EscapeHtml(Abridged(typed)) + "</code>") +
                       Paragraph("What was typed is not the address of a page. This browser has no search: the "
                                 "words have not been sent anywhere.") +
                       Paragraph("Type an address such as <code>example.com</code> or "
                                 "<code>https://example.com/page</code>."));
}

// " hello world " is trimmed, and "hello" before the first space holds no colon or slash, so it is
// words. "hello" alone has no space inside and is not. "what is a/b" is words too, since a slash
// after the first space does not count.
bool IsWords(std::string_view typed) {
  // g_strstrip edits its argument in place and needs a terminated string, which a view need not
  // be, hence the bounded copy. It returns the same pointer, so GPtr owns that copy.
  const GPtr<char> text(g_strstrip(g_strndup(typed.data(), typed.size())));
  const std::string_view trimmed(text.get());
  if (trimmed.empty() || trimmed.front() == '/') return false;
  const std::size_t space = trimmed.find_first_of(" \t\r\n");
  if (space == std::string_view::npos) return false;
  // A scheme, or a path, before the first space: an address with a space in it, which the
  // engine takes as it is ("https://a.example/a b" loads "a%20b").
  return trimmed.substr(0, space).find_first_of(":/") == std::string_view::npos;
}

}  // namespace tk
