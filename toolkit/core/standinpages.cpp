#include "toolkit/core/standinpages.h"

#include <variant>

#include "toolkit/core/errorpages.h"
#include "toolkit/core/webpages.h"

namespace tk {
namespace {

// Gives "" when the original holds an alternative other than a string; get_if returns null there
// instead of throwing.
std::string AddressOf(const loading::Original& original) {
  const auto* address = std::get_if<std::string>(&original);
  return address ? *address : "";
}

}  // namespace

std::string StandInHtml(const loading::StandIn& stand_in) {
  struct Html {
    std::string address;
    std::string operator()(loading::ProcessCrashed) const { return CrashPage(address); }
    std::string operator()(loading::MemoryExceeded) const { return MemoryPage(address); }
    std::string operator()(loading::NotResponding) const { return StoppedPage(address); }
    std::string operator()(const loading::CertificateInvalid& c) const { return CertificatePage(address, c.problems); }
    std::string operator()(const loading::LoadFailed& f) const {
      return LoadErrorPage(address, f.error_class, f.detail);
    }
    std::string operator()(loading::NotAnAddress) const { return NotAnAddressPage(address); }
  };
  // std::visit needs a call for every alternative, so a new reason needs an overload in Html.
  return std::visit(Html{AddressOf(stand_in.original)}, stand_in.reason);
}

std::string StandInAddress(const loading::StandIn& stand_in) {
  // The page still receives this text through StandInHtml.
  if (std::holds_alternative<loading::NotAnAddress>(stand_in.reason)) return "";
  return AddressOf(stand_in.original);
}

}  // namespace tk
