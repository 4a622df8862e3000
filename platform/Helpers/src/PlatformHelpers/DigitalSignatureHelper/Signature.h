#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace DigitalSignatureHelper {

// A file's signature: a detached CMS (PKCS #7) signed-data message in "<file>.sig" beside the file, DER or PEM,
// that carries the signer's certificate (and any intermediate ones). It is trusted when it verifies over the
// file's bytes and the signer's chain ends in a certificate of the trust anchor file: $CORVANE_TRUST_ANCHOR,
// else "CorvaneTrustAnchor.pem" in the running program's folder. No revocation is checked and nothing but the
// anchor file is trusted (not the system's certificate store). A signer certificate that names extended key
// usages must name code signing.
//
// Stateless; every operation may be called from any thread at the same time.
class Signature {
  public:
    // The kinds of certificate name; the suite only asks for the simple display name, the subject's common
    // name here.
    enum NameType : std::int32_t {
        SimpleDisplayName = 4,
    };

    // What one reading of a signature found: whether it verifies over the bytes, and the first signer's name
    // when it could be read (empty text for a certificate without a common name).
    struct Check {
        bool trusted = false;
        std::optional<std::wstring> signerName;
    };

    // Whether the file's signature verifies and is trusted. Never throws: a file without a signature, a broken
    // or untrusted one and a missing file all give false.
    static bool IsTrusted(const boost::filesystem::path& file);

    // The first signer's certificate name, read from the signature file without verifying it. Throws
    // ExceptionHelper::Exception: "Couldn't CryptQueryObject" (no readable signature), "No cert store" (the
    // message carries no certificate), "Couldn't CryptMsgGetParam" (no signer), "Couldn't
    // CertFindCertificateInStore" (the signer's certificate is not in the message), "Couldn't CertGetNameString"
    // (the name cannot be read).
    static std::wstring CertificateName(const boost::filesystem::path& file, NameType type = SimpleDisplayName);

    // Verifies the bytes of a file the caller holds open (read from its start; the descriptor's offset moves)
    // against the signature beside the path it was opened by, and reads the signer's name from that same
    // reading of the signature, so that what is checked is what the caller goes on to use. The signature is read
    // through the one open function (FileSystemHelper/OpenObject.h), with the thread's user's access: the file may
    // lie in a folder a user writes (a scanned or detected file), so no link on its way is followed and a FIFO or
    // device put at its name is never opened. Never throws.
    static Check CheckOpenFile(int descriptor, const boost::filesystem::path& file);

    // Whether a detached signature (DER, or PEM) verifies over bytes the caller holds and its signer chains to a
    // certificate of the given anchor file, by the rules above (the signer's extended key usages included). For
    // content that is not a program, such as downloaded definitions, whose anchor is a setting of its own.
    // Never throws.
    static bool VerifyBytes(const std::string& content, const std::string& signature,
                            const boost::filesystem::path& anchorFile);

    // "<file>.sig".
    static boost::filesystem::path SignatureFile(const boost::filesystem::path& file);
    // The certificate file whose certificates are trusted.
    static boost::filesystem::path TrustAnchorFile();
};

}  // namespace DigitalSignatureHelper
