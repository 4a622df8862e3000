#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace SigningTests {

// A certification authority made afresh for a test run, with signers it issues and the detached signatures
// they make, so tests never depend on certificates from outside.
class SigningAuthority {
  public:
    enum class Format { Der, Pem };

    struct SignerOptions {
        std::string commonName = "Tallomir";  // empty: a subject without a common name
        bool codeSigning = true;              // false: the certificate names e-mail protection only
        std::string tlsServerName;            // set: a TLS server certificate for this host name instead
        int validDays = 1;                    // from an hour ago for this many days
    };

    // One issued signer: its key and certificate.
    class Signer {
      public:
        // Writes "<file>.sig": a detached signed-data message over the file's bytes that carries this
        // signer's certificate.
        void Sign(const boost::filesystem::path& file, Format format = Format::Der) const;
        // The key (PEM, private to the owner) and the certificate (PEM), for a publisher that signs on its own.
        void WriteKey(const boost::filesystem::path& file) const;
        void WriteCertificate(const boost::filesystem::path& file) const;
        // A signer from the files WriteKey and WriteCertificate wrote (or a publisher's own, in PEM).
        static Signer Read(const boost::filesystem::path& key, const boost::filesystem::path& certificate);

      private:
        friend class SigningAuthority;
        boost::shared_ptr<void> key_;
        boost::shared_ptr<void> certificate_;
    };

    // Valid from an hour ago for validDays days.
    explicit SigningAuthority(const std::string& name = "Corvane Test Anchor", int validDays = 1);

    // The authority's certificate in PEM, the file a trust-anchor setting names.
    void WriteAnchor(const boost::filesystem::path& file) const;
    Signer Issue(const SignerOptions& options) const;
    Signer Issue(const std::string& commonName) const;

  private:
    boost::shared_ptr<void> key_;
    boost::shared_ptr<void> certificate_;
};

}  // namespace SigningTests
