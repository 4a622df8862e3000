/*
 * Tells the maker's own signed files from others by a trusted signature and an exact match of the
 * signer's name, case aside.
 */
#include "PlatformHelpers/DigitalSignatureHelper/MakerSignature.h"

#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"

#include <locale>

namespace DigitalSignatureHelper {

std::wstring MakerPublisherName() { return CORVANE_PUBLISHER_NAME; }

bool IsSignedByMaker(int descriptor, const boost::filesystem::path& file) {
    try {
        const DigitalSignatureHelper::Signature::Check check =
            DigitalSignatureHelper::Signature::CheckOpenFile(descriptor, file);
        // The name alone proves nothing: CheckOpenFile fills it in even when the signature does
        // not verify, so trust is required too.
        if (!check.trusted || !check.signerName) return false;
        std::wstring signer = *check.signerName;
        const std::locale locale;
        for (wchar_t& character : signer) character = std::tolower(character, locale);
        return signer == MakerPublisherName();
    } catch (...) {
        return false;
    }
}

}  // namespace DigitalSignatureHelper
