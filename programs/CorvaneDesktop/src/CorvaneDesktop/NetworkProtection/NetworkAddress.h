#pragma once

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// Whether the text is one IPv4 address in dotted form or one IPv6 address in colon form, decided by its dots and
// colons first, so that an address of one family is never taken in the shape of the other. Never throws.
bool IsValidIpAddress(const std::string& text);

// Whether the text is one IPv4 address in dotted form: the only family the firewall takes in its rules and zones.
bool IsIpv4Address(const std::string& text);

// Why the text is not one IPv4 address, in words a user can act on (the source text, for Translate): a network, a
// range, a list, an IPv6 address, a number past 255, or no address at all; nullptr when it is one.
const char* WhyNotIpv4Address(const std::string& text);
// The same for a list of addresses separated by commas (blanks around them allowed): why its first entry that is
// not one IPv4 address is not one, or that an entry is empty; nullptr when every entry is one.
const char* WhyNotIpv4AddressList(const std::string& text);

}  // namespace Presenter
}  // namespace CorvaneDesktop
