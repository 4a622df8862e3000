/*
 * Checks signatures on files that are made and signed while the tests run. The fixture writes the
 * anchor of its own signing authority into a temporary folder and points CORVANE_TRUST_ANCHOR at
 * it; a test then makes a program, has an issued signer sign it, and asks Signature about the
 * path, an open descriptor or bytes in memory. The refusals are mostly a table of cases, each
 * spoiling one thing about an otherwise plain program file. Signatures lie in a file of their own
 * beside the program, so a program can be changed, swapped or removed while its signature stays.
 */
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "ExceptionHelper/Exception.h"
#include "PlatformHelpers/DigitalSignatureHelper/Signature.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "SigningAuthority.h"

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

namespace fs = boost::filesystem;
using DigitalSignatureHelper::Signature;
using SigningTests::SigningAuthority;

// GoogleTest builds a new fixture for each test, so a test may delete its anchor or patch its
// programs without spoiling the next one.
class SignatureTest : public ::testing::Test {
  protected:
    // The setting names the anchor before the file exists; the constructor's body writes it, so it
    // is there when a test's body starts.
    SignatureTest() : anchor_(folder_.Path() / "anchor.pem"), anchorSetting_("CORVANE_TRUST_ANCHOR", anchor_.string()) {
        authority_.WriteAnchor(anchor_);
    }

    // The default bytes are two literals because a hex escape takes every hex digit that follows:
    // written as one, the E of ELF would become part of the escape.
    fs::path Program(const std::string& name, const std::string& bytes =
                                                  "\x7f"
                                                  "ELF program bytes") const {
        const fs::path file = folder_.Path() / name;
        CorvaneTestSupport::WriteFile(file, bytes);
        return file;
    }

    // Only ExceptionHelper::Exception becomes text; another kind of exception passes through and
    // fails the test. The last return gives a comparison something readable to fail with when the
    // call went through.
    static std::string ThrownText(const std::function<void()>& call) {
        try {
            call();
        } catch (const ExceptionHelper::Exception& failure) {
            return failure.what();
        }
        return "nothing thrown";
    }

    // Members are built in this order: anchor_ is derived from folder_ and anchorSetting_ from
    // anchor_, so neither may move up. Destruction runs backwards and ends the setting before the
    // folder.
    CorvaneTestSupport::TemporaryFolder folder_;
    SigningAuthority authority_;
    const fs::path anchor_;
    CorvaneTestSupport::ScopedEnvironment anchorSetting_;
};

// Both programs have the same bytes and signer, so a failure of only one points at how its
// encoding is read.
TEST_F(SignatureTest, AFileSignedByTheAnchorsSignerIsTrustedInEitherEncodingAndNamesItsSigner) {
    const auto signer = authority_.Issue("Tallomir");
    const fs::path der = Program("der");
    const fs::path pem = Program("pem");
    signer.Sign(der, SigningAuthority::Format::Der);
    signer.Sign(pem, SigningAuthority::Format::Pem);

    EXPECT_TRUE(Signature::IsTrusted(der));
    EXPECT_TRUE(Signature::IsTrusted(pem));
    EXPECT_EQ(Signature::CertificateName(der), L"Tallomir");
    EXPECT_EQ(Signature::CertificateName(pem), L"Tallomir");
}

// Each case makes a file whose signature must not be trusted.
struct UntrustedCase {
    // Ends up in the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Gets the program still unsigned and the anchor already written. What it leaves on disk is
    // what the test judges.
    std::function<void(const fs::path& file, const fs::path& anchor, const SigningAuthority& authority)> prepare;
};

class UntrustedSignature : public SignatureTest, public ::testing::WithParamInterface<UntrustedCase> {};

// The refusal must come back as false. An exception would fail the case too, even when the anchor
// or the program is missing.
TEST_P(UntrustedSignature, IsNotTrusted) {
    const fs::path file = Program("program");
    GetParam().prepare(file, anchor_, authority_);
    EXPECT_FALSE(Signature::IsTrusted(file));
}

// The names come out as, for example,
// Signature/UntrustedSignature.IsNotTrusted/ChangedAfterSigning.
INSTANTIATE_TEST_SUITE_P(
    Signature, UntrustedSignature,
    ::testing::Values(
        UntrustedCase{"Unsigned", [](const fs::path&, const fs::path&, const SigningAuthority&) {}},
        UntrustedCase{"ChangedAfterSigning",
                      [](const fs::path& file, const fs::path&, const SigningAuthority& authority) {
                          // Signing first and rewriting afterwards leaves a whole signature beside
                          // bytes it was not made for.
                          authority.Issue("Tallomir").Sign(file);
                          CorvaneTestSupport::WriteFile(file,
                                                        "\x7f"
                                                        "ELF program bytes, patched");
                      }},
        UntrustedCase{"SignedUnderAnotherAuthority",
                      [](const fs::path& file, const fs::path&, const SigningAuthority&) {
                          // The signer's name is the usual one, but this authority's anchor is
                          // never written: the name alone must not be enough.
                          SigningAuthority().Issue("Tallomir").Sign(file);
                      }},
        UntrustedCase{"AnchorFileMissing",
                      [](const fs::path& file, const fs::path& anchor, const SigningAuthority& authority) {
                          // The signature matches until the anchor goes, so the refusal can only
                          // come from the absent anchor.
                          authority.Issue("Tallomir").Sign(file);
                          fs::remove(anchor);
                      }},
        UntrustedCase{"SignerNotForCodeSigning",
                      [](const fs::path& file, const fs::path&, const SigningAuthority& authority) {
                          // The authority and the bytes are right here; only the permission to
                          // sign code is withheld.
                          SigningAuthority::SignerOptions options;
                          options.codeSigning = false;
                          authority.Issue(options).Sign(file);
                      }},
        UntrustedCase{"SignatureFileDamaged",
                      [](const fs::path& file, const fs::path&, const SigningAuthority&) {
                          // Nothing is signed, yet a signature file exists, unlike in the Unsigned
                          // case.
                          CorvaneTestSupport::WriteFile(Signature::SignatureFile(file), "\x30\x82 not a message");
                      }},
        UntrustedCase{"SignatureFileIsALink",
                      [](const fs::path& file, const fs::path&, const SigningAuthority& authority) {
                          // The copy has the same bytes, so the signature behind the link would
                          // match this program as well. What is refused is the link.
                          const fs::path real = file.parent_path() / "real";
                          fs::copy_file(file, real);
                          authority.Issue("Tallomir").Sign(real);
                          fs::create_symlink(Signature::SignatureFile(real), Signature::SignatureFile(file));
                      }},
        UntrustedCase{"ProgramMissing",
                      [](const fs::path& file, const fs::path&, const SigningAuthority& authority) {
                          authority.Issue("Tallomir").Sign(file);
                          fs::remove(file);
                      }}),
    [](const ::testing::TestParamInfo<UntrustedCase>& info) { return std::string(info.param.name); });

// Unlike IsTrusted, reading the name throws. A missing and an unreadable signature give the same
// text, so a caller cannot tell them apart by it.
TEST_F(SignatureTest, CertificateNameFailsWithTheSystemsTextsAndReadsASubjectWithoutCommonNameAsEmpty) {
    const fs::path unsigned_ = Program("unsigned");
    EXPECT_EQ(ThrownText([&] { Signature::CertificateName(unsigned_); }), "Couldn't CryptQueryObject");

    const fs::path damaged = Program("damaged");
    CorvaneTestSupport::WriteFile(Signature::SignatureFile(damaged), "-----BEGIN CMS-----\nAAAA\n-----END CMS-----\n");
    EXPECT_EQ(ThrownText([&] { Signature::CertificateName(damaged); }), "Couldn't CryptQueryObject");

    // An empty name is a valid answer and goes with a signature that verifies, so it must not be
    // taken for "unsigned".
    SigningAuthority::SignerOptions nameless;
    nameless.commonName.clear();
    const fs::path anonymous = Program("anonymous");
    authority_.Issue(nameless).Sign(anonymous);
    EXPECT_EQ(Signature::CertificateName(anonymous), L"");
    EXPECT_TRUE(Signature::IsTrusted(anonymous));

    // The name is read without verifying: a patched file still names who signed the original.
    const fs::path patched = Program("patched");
    authority_.Issue("Somebody Else").Sign(patched);
    CorvaneTestSupport::WriteFile(patched, "other bytes");
    EXPECT_EQ(Signature::CertificateName(patched), L"Somebody Else");
}

// The descriptor supplies the bytes and the path leads to the signature: good.sig stays when good
// is replaced, so one signature is held against two files.
TEST_F(SignatureTest, AnOpenFileIsCheckedByTheBytesItReadsWhateverNowLiesAtItsPath) {
    const auto signer = authority_.Issue("Tallomir");
    const fs::path good = Program("good");
    signer.Sign(good);
    const fs::path planted = Program("planted", "other program bytes");

    // A descriptor stays with its file, not with the path, so the signed bytes can still be read
    // after the rename has taken their name.
    const int held = ::open(good.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The signed file is swapped for another one after it was opened: the held bytes still verify...
    fs::rename(planted, good);
    Signature::Check check = Signature::CheckOpenFile(held, good);
    EXPECT_TRUE(check.trusted);
    ASSERT_TRUE(check.signerName);
    EXPECT_EQ(*check.signerName, L"Tallomir");
    // ...and the file now at the path, opened anew, does not.
    const int fresh = ::open(good.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fresh, 0);
    check = Signature::CheckOpenFile(fresh, good);
    EXPECT_FALSE(check.trusted);
    // Refused but still named, because the signature itself can be read. The unsigned file below
    // has no name at all, which tells the two refusals apart.
    EXPECT_TRUE(check.signerName);
    ::close(held);
    ::close(fresh);

    const fs::path unsigned_ = Program("unsigned");
    const int plain = ::open(unsigned_.c_str(), O_RDONLY | O_CLOEXEC);
    check = Signature::CheckOpenFile(plain, unsigned_);
    EXPECT_FALSE(check.trusted);
    EXPECT_FALSE(check.signerName);
    ::close(plain);
}

// Does without the fixture, which would set the very variable under test. No anchor is made, as
// only the choice of the path is checked.
TEST(SignatureAnchor, IsTheSettingElseAFileBesideTheProgram) {
    {
        CorvaneTestSupport::ScopedEnvironment unset("CORVANE_TRUST_ANCHOR", std::nullopt);
        EXPECT_EQ(Signature::TrustAnchorFile(),
                  ProcessHelper::Process::ExecutablePath().parent_path() / "CorvaneTrustAnchor.pem");
    }
    CorvaneTestSupport::ScopedEnvironment set("CORVANE_TRUST_ANCHOR", "/some/anchor.pem");
    EXPECT_EQ(Signature::TrustAnchorFile(), fs::path("/some/anchor.pem"));
    EXPECT_EQ(Signature::SignatureFile("/a b/CorvaneTray"), fs::path("/a b/CorvaneTray.sig"));
}

}  // namespace

namespace {

// Bytes held in memory (a downloaded manifest) against an anchor file named by the caller, not the program
// anchor setting.
TEST_F(SignatureTest, BytesAreTrustedOnlyUnchangedAndSignedByACodeSignerOfTheGivenAnchor) {
    const std::string content = "{\"sequence\": 7}";
    // A signer works on a file, so the content goes into one and the signature is read back. Each
    // call reuses the path; the returned text does not depend on what a later call writes there.
    const auto signature = [&](const SigningAuthority::Signer& signer, SigningAuthority::Format format) {
        const fs::path file = Program("manifest", content);
        signer.Sign(file, format);
        return CorvaneTestSupport::ReadFile(Signature::SignatureFile(file));
    };
    // The fixture's own anchor does not cover this authority, so a pass shows that the anchor
    // handed in was the one used.
    SigningAuthority definitions("Definitions Anchor");
    const fs::path definitionsAnchor = folder_.Path() / "definitions.pem";
    definitions.WriteAnchor(definitionsAnchor);
    const auto signer = definitions.Issue("Tallomir");
    SigningAuthority::SignerOptions mailOnly;
    mailOnly.codeSigning = false;

    EXPECT_TRUE(Signature::VerifyBytes(content, signature(signer, SigningAuthority::Format::Der), definitionsAnchor));
    EXPECT_TRUE(Signature::VerifyBytes(content, signature(signer, SigningAuthority::Format::Pem), definitionsAnchor));
    // Kept for the next refusals, where the content or the anchor changes and the signature stays
    // as it is.
    const std::string good = signature(signer, SigningAuthority::Format::Der);
    EXPECT_FALSE(Signature::VerifyBytes(content + " ", good, definitionsAnchor)) << "changed content";
    EXPECT_FALSE(Signature::VerifyBytes(content, good, anchor_)) << "another anchor (the program anchor)";
    EXPECT_FALSE(Signature::VerifyBytes(content, good, folder_.Path() / "missing.pem")) << "no anchor file";
    EXPECT_FALSE(Signature::VerifyBytes(content, "", definitionsAnchor)) << "no signature";
    EXPECT_FALSE(Signature::VerifyBytes(content, "not a signature", definitionsAnchor));
    EXPECT_FALSE(Signature::VerifyBytes(content, signature(definitions.Issue(mailOnly), SigningAuthority::Format::Der),
                                        definitionsAnchor))
        << "a signer for e-mail only";
}

}  // namespace
