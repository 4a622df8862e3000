#pragma once

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Whether the text is one IPv4 address in dotted form or one IPv6 address in colon form, decided by its dots and
// colons first, so that an address of one family is never taken in the shape of the other. Never throws.
bool IsValidIpAddress(const std::string& text);

// Whether the text is one IPv4 address in dotted form: the only family the firewall takes in its rules and zones.
bool IsIpv4Address(const std::string& text);

}  // namespace Presenter
}  // namespace CorvaneDesktop
