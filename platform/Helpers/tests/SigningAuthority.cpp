#include "SigningAuthority.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
// After pem.h, which its read and write declarations need.
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace SigningTests {

namespace {

void Require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(std::string("signing authority: ") + what);
}

boost::shared_ptr<void> NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Require(key, "key");
    return boost::shared_ptr<void>(key, [](void* pointer) { EVP_PKEY_free(static_cast<EVP_PKEY*>(pointer)); });
}

EVP_PKEY* Key(const boost::shared_ptr<void>& key) { return static_cast<EVP_PKEY*>(key.get()); }
X509* Certificate(const boost::shared_ptr<void>& certificate) { return static_cast<X509*>(certificate.get()); }

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate valid from an hour ago for the given days, signed by the issuer (itself when none is given).
boost::shared_ptr<void> NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer,
                                       EVP_PKEY* issuerKey, bool authority, bool codeSigning, int validDays,
                                       const std::string& serverName = std::string()) {
    static std::atomic<long> serial{1};
    X509* certificate = X509_new();
    Require(certificate, "certificate");
    boost::shared_ptr<void> holder(certificate, [](void* pointer) { X509_free(static_cast<X509*>(pointer)); });
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24L * 3600 * validDays);
    X509_set_pubkey(certificate, subjectKey);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Test"), -1, -1, 0);
    if (!commonName.empty())
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509* signedBy = issuer ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signedBy));
    if (authority) {
        AddExtension(certificate, signedBy, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signedBy, NID_key_usage, "critical,keyCertSign,cRLSign,digitalSignature");
    } else {
        AddExtension(certificate, signedBy, NID_basic_constraints, "CA:FALSE");
        AddExtension(certificate, signedBy, NID_key_usage, "critical,digitalSignature");
        if (!serverName.empty()) {
            AddExtension(certificate, signedBy, NID_ext_key_usage, "serverAuth");
            AddExtension(certificate, signedBy, NID_subject_alt_name, ("DNS:" + serverName).c_str());
        } else {
            AddExtension(certificate, signedBy, NID_ext_key_usage, codeSigning ? "codeSigning" : "emailProtection");
        }
    }
    Require(X509_sign(certificate, issuerKey ? issuerKey : subjectKey, EVP_sha256()) > 0, "sign certificate");
    return holder;
}

}  // namespace

SigningAuthority::SigningAuthority(const std::string& name, int validDays) : key_(NewKey()) {
    certificate_ = NewCertificate(Key(key_), name, nullptr, nullptr, true, false, validDays);
}

void SigningAuthority::WriteAnchor(const boost::filesystem::path& file) const {
    const std::unique_ptr<BIO, decltype(&BIO_free)> output(BIO_new_file(file.c_str(), "w"), BIO_free);
    Require(output != nullptr, "anchor file");
    Require(PEM_write_bio_X509(output.get(), Certificate(certificate_)) == 1, "write anchor");
}

SigningAuthority::Signer SigningAuthority::Issue(const SignerOptions& options) const {
    Signer signer;
    signer.key_ = NewKey();
    signer.certificate_ = NewCertificate(Key(signer.key_), options.commonName, Certificate(certificate_), Key(key_),
                                         false, options.codeSigning, options.validDays, options.tlsServerName);
    return signer;
}

SigningAuthority::Signer SigningAuthority::Issue(const std::string& commonName) const {
    SignerOptions options;
    options.commonName = commonName;
    return Issue(options);
}

void SigningAuthority::Signer::Sign(const boost::filesystem::path& file, Format format) const {
    const std::unique_ptr<BIO, decltype(&BIO_free)> content(BIO_new_file(file.c_str(), "rb"), BIO_free);
    Require(content != nullptr, "content");
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(Certificate(certificate_), Key(key_), nullptr, content.get(), CMS_DETACHED | CMS_BINARY),
        CMS_ContentInfo_free);
    Require(cms != nullptr, "sign");
    const std::string signature = file.string() + ".sig";
    const std::unique_ptr<BIO, decltype(&BIO_free)> output(BIO_new_file(signature.c_str(), "wb"), BIO_free);
    Require(output != nullptr, "signature file");
    Require((format == Format::Pem ? PEM_write_bio_CMS(output.get(), cms.get())
                                   : i2d_CMS_bio(output.get(), cms.get())) == 1,
            "write signature");
}

void SigningAuthority::Signer::WriteKey(const boost::filesystem::path& file) const {
    const std::unique_ptr<BIO, decltype(&BIO_free)> output(BIO_new_file(file.c_str(), "w"), BIO_free);
    Require(output != nullptr, "key file");
    ::chmod(file.c_str(), 0600);
    Require(PEM_write_bio_PrivateKey(output.get(), Key(key_), nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
}

void SigningAuthority::Signer::WriteCertificate(const boost::filesystem::path& file) const {
    const std::unique_ptr<BIO, decltype(&BIO_free)> output(BIO_new_file(file.c_str(), "w"), BIO_free);
    Require(output != nullptr, "certificate file");
    Require(PEM_write_bio_X509(output.get(), Certificate(certificate_)) == 1, "write certificate");
}

SigningAuthority::Signer SigningAuthority::Signer::Read(const boost::filesystem::path& key,
                                                        const boost::filesystem::path& certificate) {
    Signer signer;
    const std::unique_ptr<BIO, decltype(&BIO_free)> keyInput(BIO_new_file(key.c_str(), "r"), BIO_free);
    Require(keyInput != nullptr, "key file");
    EVP_PKEY* readKey = PEM_read_bio_PrivateKey(keyInput.get(), nullptr, nullptr, nullptr);
    Require(readKey != nullptr, "read key");
    signer.key_ = boost::shared_ptr<void>(readKey, [](void* pointer) { EVP_PKEY_free(static_cast<EVP_PKEY*>(pointer)); });
    const std::unique_ptr<BIO, decltype(&BIO_free)> certificateInput(BIO_new_file(certificate.c_str(), "r"), BIO_free);
    Require(certificateInput != nullptr, "certificate file");
    X509* readCertificate = PEM_read_bio_X509(certificateInput.get(), nullptr, nullptr, nullptr);
    Require(readCertificate != nullptr, "read certificate");
    signer.certificate_ =
        boost::shared_ptr<void>(readCertificate, [](void* pointer) { X509_free(static_cast<X509*>(pointer)); });
    Require(X509_check_private_key(readCertificate, readKey) == 1, "the key is not the certificate's");
    return signer;
}

}  // namespace SigningTests
