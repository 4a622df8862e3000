#pragma once

#include <string>

namespace CorvaneServiceKernel {

// The names under which the suite's products appear in the security center. The kernel and the registrar hand
// them to the bridge; the antivirus and antispyware products share one name.
inline std::wstring FirewallProductName() { return L"Corvane Firewall"; }
inline std::wstring AntivirusProductName() { return L"Corvane Antivirus"; }

}  // namespace CorvaneServiceKernel
