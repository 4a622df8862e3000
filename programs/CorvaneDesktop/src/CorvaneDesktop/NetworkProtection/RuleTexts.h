#pragma once

#include "CorvaneServiceKernel/Network.h"
#include "CorvaneServiceKernel/PortRange.h"
#include "CorvaneServiceKernel/Rule.h"

#include <string>
#include <vector>

namespace CorvaneDesktop {

// What is wrong with a port list text, the first problem in the list's order.
enum class PortListProblem {
    None,
    // Empty, a piece that is no port or range of ports from 1 to 65535.
    Invalid,
    // A range written from the higher port to the lower one, which the firewall refuses.
    Reversed
};

// A port list: pieces separated by ",", each one port or two joined by "-", every port 1 to 65535, blanks
// (U+0020) anywhere ignored. Each piece is appended as one range; on a problem the ranges before it stay appended.
PortListProblem ReadPortRanges(const std::wstring& text, std::vector<CorvaneServiceKernel::PortRange>& ranges);
// True when ReadPortRanges finds no problem.
bool ParsePortRanges(const std::wstring& text, std::vector<CorvaneServiceKernel::PortRange>& ranges);
// "<min>-<max>" for a range whose first port is below its last, else the first port; joined by ",".
std::wstring FormatPortRanges(const std::vector<CorvaneServiceKernel::PortRange>& ranges);
// An address list: addresses separated by ",", blanks ignored, each one that Presenter::IsValidIpAddress accepts,
// appended without its blanks; false at the first that is not (those before it stay appended).
bool ParseAddressList(const std::wstring& text, std::vector<CorvaneServiceKernel::Network>& networks);

// A rule's direction as the form names it ("Inbound", "Outbound", "Both"), translated.
std::wstring DirectionText(std::int32_t direction);
// Where a rule's connections go, in words, translated: each side with an address or a port ("Remote 10.0.0.1, port
// 80"; "Local port 8000-9000"), "Any address and port" when neither side names one. Addresses are shown as text.
std::wstring WhereText(const CorvaneServiceKernel::Rule& rule);

// Whether one connection of one program could meet both rules: they name the same program, as their paths read
// without detours ("/usr/bin/../bin/curl" is "/usr/bin/curl"), and their protocols (0 any), directions and IP
// versions (each a set of bits), local and remote addresses and ports (an empty side names every one) meet.
bool RulesMeet(const CorvaneServiceKernel::Rule& a, const CorvaneServiceKernel::Rule& b);

}  // namespace CorvaneDesktop
