#pragma once

#include <string>

// Rules the notice and promotion clients share for what a service announces and what they send.
namespace CorvaneNotice {
namespace Detail {

// Whether an announced item may reach the programs: every member present, an Id of at most 64 characters, Title
// and Short of at most 1,024, and a DetailUrl that is an http or https URL of at most 2,048 characters without
// white space or control characters (the desktop opens it).
bool IsComplete(const std::wstring& id, const std::wstring& title, const std::wstring& shortText,
                const std::wstring& detailUrl);

// Text from the service made fit for the log: control characters removed, cut to 200 characters.
std::wstring LogSafe(const std::wstring& text);

// The code of the `Products` enumeration both services declare (Plus 0, Lite 1, Max 2, Home 3) for an edition
// code: 2, 3, 4 are Home, Plus, Max; anything else is Lite.
int ProductOf(int product);

// The product version text both modules send: "11,12,945,9202" with points for the commas.
std::wstring ProductVersion();

}  // namespace Detail
}  // namespace CorvaneNotice
