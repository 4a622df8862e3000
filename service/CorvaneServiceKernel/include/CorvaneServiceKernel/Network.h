#pragma once

#include "SF/Archive.h"

#include <string>

namespace CorvaneServiceKernel {

// One network address of a zone or a rule.
struct Network {
    // An IPv4 address in dotted-decimal form or an IPv6 address with all eight groups; empty means no address.
    // The record checks nothing: senders keep that form.
    std::string Ip;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & Ip;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
