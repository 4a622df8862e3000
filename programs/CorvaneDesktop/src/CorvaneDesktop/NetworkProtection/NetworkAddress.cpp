#include "CorvaneDesktop/NetworkProtection/NetworkAddress.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

enum class Family { None, V4, V6 };

// The family the text parses as; None when the parser refuses it.
Family Parsed(const std::string& text) {
    boost::system::error_code error;
    const boost::asio::ip::address address = boost::asio::ip::make_address(text, error);
    if (error) return Family::None;
    return address.is_v4() ? Family::V4 : Family::V6;
}

}  // namespace

bool IsValidIpAddress(const std::string& text) {
    const auto dots = std::count(text.begin(), text.end(), '.');
    const auto colons = std::count(text.begin(), text.end(), ':');
    if (dots == 3) return colons == 0 && Parsed(text) == Family::V4;
    if (dots == 0 && (colons == 7 || text.find("::") != std::string::npos)) return Parsed(text) == Family::V6;
    return false;
}

bool IsIpv4Address(const std::string& text) {
    return IsValidIpAddress(text) && std::count(text.begin(), text.end(), '.') == 3;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
