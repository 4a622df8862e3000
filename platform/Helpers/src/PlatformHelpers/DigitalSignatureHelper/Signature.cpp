#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"

#include "ExceptionHelper/Exception.h"
#include "FileSystemHelper/Descriptor.h"
#include "FileSystemHelper/OpenObject.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
// After pem.h, which its read and write declarations need.
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace DigitalSignatureHelper {

namespace {

// A signature is a few certificates and a signer record; anything larger is not one.
constexpr std::size_t MaximumSignatureFileSize = 1 << 20;

struct CmsDeleter {
    void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct CertificatesDeleter {
    void operator()(STACK_OF(X509) * certificates) const { sk_X509_pop_free(certificates, X509_free); }
};
struct SignersDeleter {
    // CMS_get0_signers hands out the stack only; the certificates stay the message's.
    void operator()(STACK_OF(X509) * signers) const { sk_X509_free(signers); }
};

typedef std::unique_ptr<CMS_ContentInfo, CmsDeleter> CmsPointer;

using FileSystemHelper::Descriptor;

// The signature file's bytes: a plain file of a plausible size, so a name planted beside a program cannot make the
// check read a device or a pipe.
std::optional<std::string> ReadSignatureBytes(const Descriptor& signature) {
    if (signature.Get() < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(signature.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        static_cast<std::size_t>(status.st_size) > MaximumSignatureFileSize)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(signature.Get(), &bytes[done], bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

// Where the signature lies. Beside a program of the install tree, whose folders above are the installation's
// choice (a link among them is followed); beside a file the caller holds open (a scanned or detected file, which a
// user's folder may hold), through the one open function: no link on the way, never a FIFO or device, with the
// thread's user's access.
enum class SignaturePlace { InstallTree, BesideHeldFile };

std::optional<std::string> ReadSignatureFile(const boost::filesystem::path& file, SignaturePlace place) {
    const std::string signature = Signature::SignatureFile(file).string();
    if (place == SignaturePlace::BesideHeldFile)
        return ReadSignatureBytes(FileSystemHelper::OpenRegularFileForReading(signature));
    return ReadSignatureBytes(
        Descriptor(::open(signature.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)));
}

// DER, or PEM when the text starts with a PEM header. Only signed data counts.
CmsPointer ParseSignature(const std::string& bytes) {
    const std::unique_ptr<BIO, BioDeleter> input(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    if (!input) return nullptr;
    CmsPointer cms(bytes.compare(0, 11, "-----BEGIN ") == 0 ? PEM_read_bio_CMS(input.get(), nullptr, nullptr, nullptr)
                                                            : d2i_CMS_bio(input.get(), nullptr));
    if (cms && OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) cms.reset();
    return cms;
}

CmsPointer ReadSignature(const boost::filesystem::path& file, SignaturePlace place = SignaturePlace::InstallTree) {
    const auto bytes = ReadSignatureFile(file, place);
    CmsPointer cms = bytes ? ParseSignature(*bytes) : nullptr;
    ERR_clear_error();
    return cms;
}

enum class NameFailure { None, NoCertificates, NoSigner, SignerNotFound, NameUnreadable };

// The common name of the first signer's certificate; empty text when the subject has none.
NameFailure ReadSignerName(CMS_ContentInfo* cms, std::wstring& name) {
    const std::unique_ptr<STACK_OF(X509), CertificatesDeleter> certificates(CMS_get1_certs(cms));
    if (!certificates || sk_X509_num(certificates.get()) == 0) return NameFailure::NoCertificates;
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    if (!signers || sk_CMS_SignerInfo_num(signers) == 0) return NameFailure::NoSigner;
    CMS_SignerInfo* first = sk_CMS_SignerInfo_value(signers, 0);
    X509* signer = nullptr;
    for (int index = 0; index < sk_X509_num(certificates.get()) && !signer; ++index) {
        X509* candidate = sk_X509_value(certificates.get(), index);
        if (CMS_SignerInfo_cert_cmp(first, candidate) == 0) signer = candidate;
    }
    if (!signer) return NameFailure::SignerNotFound;

    const X509_NAME* subject = X509_get_subject_name(signer);
    const int entry = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (entry < 0) {
        name.clear();
        return NameFailure::None;
    }
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, entry));
    unsigned char* text = nullptr;
    const int length = value ? ASN1_STRING_to_UTF8(&text, value) : -1;
    if (length < 0) return NameFailure::NameUnreadable;
    name = StringHelper::ToWide(std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
    OPENSSL_free(text);
    return NameFailure::None;
}

// Verifies the message over the content, against the certificates of the anchor file alone.
bool Verify(CMS_ContentInfo* cms, BIO* content, const boost::filesystem::path& anchorFile) {
    const std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
    if (!store) return false;
    const std::string anchor = anchorFile.string();
    if (X509_STORE_load_file(store.get(), anchor.c_str()) != 1) return false;
    // Every certificate in the anchor file is an anchor, whether or not it is a self-signed root. The purpose
    // is checked below: the library's default for signed messages is e-mail protection.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    if (CMS_verify(cms, nullptr, store.get(), content, nullptr, CMS_BINARY) != 1) return false;

    const std::unique_ptr<STACK_OF(X509), SignersDeleter> signers(CMS_get0_signers(cms));
    if (!signers || sk_X509_num(signers.get()) == 0) return false;
    for (int index = 0; index < sk_X509_num(signers.get()); ++index) {
        X509* signer = sk_X509_value(signers.get(), index);
        if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) &&
            !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
            return false;
    }
    return true;
}

// The same over the bytes the descriptor reads, against the program trust anchor.
bool Verify(CMS_ContentInfo* cms, int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (::lseek(descriptor, 0, SEEK_SET) != 0) return false;
    const std::unique_ptr<BIO, BioDeleter> content(BIO_new_fd(descriptor, BIO_NOCLOSE));
    if (!content) return false;
    return Verify(cms, content.get(), Signature::TrustAnchorFile());
}

bool VerifyOpenFile(int descriptor, CMS_ContentInfo* cms) {
    const bool trusted = Verify(cms, descriptor);
    ERR_clear_error();
    return trusted;
}

}  // namespace

bool Signature::IsTrusted(const boost::filesystem::path& file) {
    try {
        const CmsPointer cms = ReadSignature(file);
        if (!cms) return false;
        const Descriptor content(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (content.Get() < 0) return false;
        return VerifyOpenFile(content.Get(), cms.get());
    } catch (const std::exception&) {
        return false;
    }
}

std::wstring Signature::CertificateName(const boost::filesystem::path& file, NameType) {
    const CmsPointer cms = ReadSignature(file);
    if (!cms) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't CryptQueryObject"));
    std::wstring name;
    const NameFailure failure = ReadSignerName(cms.get(), name);
    ERR_clear_error();
    switch (failure) {
        case NameFailure::None:
            return name;
        case NameFailure::NoCertificates:
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No cert store"));
        case NameFailure::NoSigner:
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't CryptMsgGetParam"));
        case NameFailure::SignerNotFound:
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't CertFindCertificateInStore"));
        case NameFailure::NameUnreadable:
            break;
    }
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't CertGetNameString"));
}

Signature::Check Signature::CheckOpenFile(int descriptor, const boost::filesystem::path& file) {
    Check check;
    try {
        const CmsPointer cms = ReadSignature(file, SignaturePlace::BesideHeldFile);
        if (!cms) return check;
        std::wstring name;
        if (ReadSignerName(cms.get(), name) == NameFailure::None) check.signerName = name;
        check.trusted = VerifyOpenFile(descriptor, cms.get());
    } catch (const std::exception&) {
        check.trusted = false;
    }
    ERR_clear_error();
    return check;
}

bool Signature::VerifyBytes(const std::string& content, const std::string& signature,
                            const boost::filesystem::path& anchorFile) {
    bool trusted = false;
    try {
        if (signature.empty() || signature.size() > MaximumSignatureFileSize) return false;
        const CmsPointer cms = ParseSignature(signature);
        const std::unique_ptr<BIO, BioDeleter> bytes(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
        trusted = cms && bytes && Verify(cms.get(), bytes.get(), anchorFile);
    } catch (const std::exception&) {
        trusted = false;
    }
    ERR_clear_error();
    return trusted;
}

boost::filesystem::path Signature::SignatureFile(const boost::filesystem::path& file) {
    return boost::filesystem::path(file.string() + ".sig");
}

boost::filesystem::path Signature::TrustAnchorFile() {
    const char* setting = std::getenv("CORVANE_TRUST_ANCHOR");
    if (setting && *setting) return boost::filesystem::path(setting);
    return ProcessHelper::Process::ExecutablePath().parent_path() / "CorvaneTrustAnchor.pem";
}

}  // namespace DigitalSignatureHelper
