#include "SignatureValidity.h"

#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"

#include <locale>

namespace CorvaneCommon {

namespace {

bool IsPublisher(const std::wstring& signer) {
    std::wstring lower = signer;
    const std::locale locale;
    for (wchar_t& character : lower) character = std::tolower(character, locale);
    return lower == PublisherName();
}

}  // namespace

std::wstring PublisherName() { return CORVANE_PUBLISHER_NAME; }

bool IsSignatureValid(const boost::filesystem::path& file) {
    try {
        if (!DigitalSignatureHelper::Signature::IsTrusted(file)) return false;
        return IsPublisher(DigitalSignatureHelper::Signature::CertificateName(
            file, DigitalSignatureHelper::Signature::SimpleDisplayName));
    } catch (const std::exception&) {
        return false;
    }
}

bool IsSignatureValid(int descriptor, const boost::filesystem::path& file) {
    try {
        const DigitalSignatureHelper::Signature::Check check =
            DigitalSignatureHelper::Signature::CheckOpenFile(descriptor, file);
        return check.trusted && check.signerName && IsPublisher(*check.signerName);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace CorvaneCommon
