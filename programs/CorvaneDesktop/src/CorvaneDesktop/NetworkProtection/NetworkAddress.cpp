/*
 * Decides whether a text is one IP address and, when it is not one IPv4 address, picks the
 * sentence that tells the user why. Dots and colons are counted before the Boost parser is asked,
 * so both must agree on the family. The list check cuts the text at commas and hands each trimmed
 * entry to the single-address check, whose first reason ends the search. Nothing is kept between
 * calls, and the reasons are string literals, so their pointers never expire.
 */
#include "CorvaneDesktop/NetworkProtection/NetworkAddress.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <cctype>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

enum class Family { None, V4, V6 };

// The family the text parses as; None when the parser refuses it.
Family Parsed(const std::string& text) {
    boost::system::error_code error;
    // The overload with an error code reports a bad text through it, where the one without would
    // throw.
    const boost::asio::ip::address address = boost::asio::ip::make_address(text, error);
    if (error) return Family::None;
    return address.is_v4() ? Family::V4 : Family::V6;
}

}  // namespace

bool IsValidIpAddress(const std::string& text) {
    const auto dots = std::count(text.begin(), text.end(), '.');
    const auto colons = std::count(text.begin(), text.end(), ':');
    if (dots == 3) return colons == 0 && Parsed(text) == Family::V4;
    // Eight groups written out need seven colons; a shortened form such as "::1" has fewer and
    // must show its "::".
    if (dots == 0 && (colons == 7 || text.find("::") != std::string::npos)) return Parsed(text) == Family::V6;
    return false;
}

bool IsIpv4Address(const std::string& text) {
    // Three dots settle the family, because a valid IPv6 text has none here.
    return IsValidIpAddress(text) && std::count(text.begin(), text.end(), '.') == 3;
}

const char* WhyNotIpv4Address(const std::string& text) {
    if (IsIpv4Address(text)) return nullptr;
    // Only what reads as an address and a prefix is a network; any other text with a slash (markup, a path) is
    // no address at all.
    const std::size_t slash = text.find('/');
    const bool network = slash != std::string::npos && slash != 0 && slash + 1 < text.size() &&
                         std::all_of(text.begin(), text.end(), [](char c) {
                             // The cast matters: isxdigit is undefined for a negative char, which
                             // a non-ASCII byte can be.
                             return c == '.' || c == ':' || c == '/' || std::isxdigit(static_cast<unsigned char>(c));
                         });
    if (network)
        return "Networks such as 10.0.0.0/8 cannot be given here: give one IPv4 address, for example 192.168.1.20.";
    if (slash != std::string::npos)
        return "This is not an IP address: an IPv4 address is four numbers from 0 to 255 with dots between them, for "
               "example 192.168.1.20.";
    if (text.find('-') != std::string::npos)
        return "Ranges of addresses cannot be given here: give one IPv4 address, for example 192.168.1.20.";
    if (text.find(',') != std::string::npos)
        return "Only one address can be given here: give one IPv4 address, for example 192.168.1.20.";
    // IPv4 has already returned at the top, so a valid address here is IPv6.
    if (IsValidIpAddress(text)) return "Only IPv4 addresses can be given here.";
    // Four numbers with dots between them, one of them past what a part of an address holds.
    const bool fourNumbers =
        std::count(text.begin(), text.end(), '.') == 3 && text.front() != '.' && text.back() != '.' &&
        text.find("..") == std::string::npos &&
        std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    if (fourNumbers)
        return "This is not an IP address: each of the four numbers of an IPv4 address goes from 0 to 255, for "
               "example 192.168.1.20.";
    return "This is not an IP address: an IPv4 address is four numbers from 0 to 255 with dots between them, for "
           "example 192.168.1.20.";
}

const char* WhyNotIpv4AddressList(const std::string& text) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        std::string entry = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // An entry of blanks only is emptied by this line; the next then erases from position 0,
        // since npos + 1 wraps to 0.
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (entry.empty())
            return "An entry of the list is empty: give the addresses with one comma between them, for example "
                   "10.0.0.1,10.0.0.2.";
        if (const char* why = WhyNotIpv4Address(entry)) return why;
        if (comma == std::string::npos) return nullptr;
        from = comma + 1;
    }
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
