/*
 * Supplies link values, two of them fixed and one looked up in the partner file on each call.
 */
#include "CorvaneClient/CorvaneCommon/UtmParameters.h"

#include "CorvaneClient/CorvaneUpdaterKernel/PartnerParametersReader.h"

namespace CorvaneCommon {

std::wstring UtmParameters::Partner() {
    const std::wstring partner = CorvaneUpdaterKernel::PartnerParametersReader::Get(L"partner");
    // A missing file, a malformed one and an empty value all arrive here as an empty string.
    return partner.empty() ? L"unknown" : partner;
}

std::wstring UtmParameters::Medium() { return L"med0001"; }

std::wstring UtmParameters::Campaign() { return L"cam00001"; }

}  // namespace CorvaneCommon
