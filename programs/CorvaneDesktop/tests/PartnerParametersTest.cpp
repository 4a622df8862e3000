// The partner's values in Partner.xml and the campaign values of the web links.

#include "CoreTestSupport.h"
#include "CorvaneClient/CorvaneUpdaterKernel/PartnerParametersReader.h"
#include "CorvaneDesktop/UtmParameters.h"

namespace CorvaneDesktopTests {
namespace {

using CorvaneUpdaterKernel::PartnerParametersReader;

// Write puts the text at the very path the reader looks up, replacing what was there, so one test
// can go through several contents. A test that never calls it runs without the file.
class PartnerParametersTest : public CoreTest {
  protected:
    void Write(const std::string& xml) { CorvaneTestSupport::WriteFile(PartnerParametersReader::FilePath(), xml); }
};

TEST_F(PartnerParametersTest, WithoutTheFileTheValueIsEmptyWithAnErrorLineAndThePartnerUnknown) {
    EXPECT_EQ(PartnerParametersReader::FilePath(),
              folder_.Path() / "common" / "Tallomir" / "Corvane 11" / "Options" / "Partner.xml");
    EXPECT_EQ(PartnerParametersReader::Get(L"partner"), L"");
    // Counted before UtmParameters is asked for the partner, since a further look-up could log
    // again.
    ASSERT_EQ(logger_->Count(4000, L"Partner config not found. Path=" + PartnerParametersReader::FilePath().wstring()),
              1u);
    EXPECT_EQ(logger_->Lines()[0].function, "CorvaneUpdaterKernel::PartnerParametersReader::Get");
    EXPECT_EQ(CorvaneDesktop::UtmParameters::Partner(), L"unknown");
    EXPECT_EQ(CorvaneDesktop::UtmParameters::Medium(), L"med0001");
    EXPECT_EQ(CorvaneDesktop::UtmParameters::Campaign(), L"cam00001");
}

TEST_F(PartnerParametersTest, TheFirstValueOfTheNameInDocumentOrderWinsWhereverItStands) {
    // The partner inside the group stands deeper but earlier than "second", so it wins. The
    // character references must come out as the letters they stand for.
    Write(R"(<?xml version="1.0"?>
<settings>
  <value name="other" data="x"/>
  <group><value name="partner" data="Fj&#228;llr&#228;v"/></group>
  <value name="partner" data="second"/>
</settings>)");
    EXPECT_EQ(PartnerParametersReader::Get(L"partner"), L"Fj\u00e4llr\u00e4v");
    EXPECT_EQ(CorvaneDesktop::UtmParameters::Partner(), L"Fj\u00e4llr\u00e4v");
    // A name the file lacks gives the same empty value as a missing file, but logs nothing.
    EXPECT_EQ(PartnerParametersReader::Get(L"missing"), L"");
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(PartnerParametersTest, AValueWithoutDataIsEmptyAndThePartnerUnknown) {
    // The first value of the name decides even without data; the search does not go on to "later".
    Write(R"(<settings><value name="partner" info="no data"/><value name="partner" data="later"/></settings>)");
    EXPECT_EQ(PartnerParametersReader::Get(L"partner"), L"");
    EXPECT_EQ(CorvaneDesktop::UtmParameters::Partner(), L"unknown");
    // Data that is present but empty is treated like missing data. The new content counts at once.
    Write(R"(<settings><value name="partner" data=""/></settings>)");
    EXPECT_EQ(CorvaneDesktop::UtmParameters::Partner(), L"unknown");
}

TEST_F(PartnerParametersTest, AMalformedFileIsEmptyWithoutALine) {
    // The value element is never closed, so the text is not well-formed XML.
    Write(R"(<settings><value name="partner" data="a"></settings>)");
    EXPECT_EQ(PartnerParametersReader::Get(L"partner"), L"");
    EXPECT_TRUE(logger_->Lines().empty());
}

TEST_F(PartnerParametersTest, AKeyThatBreaksTheExpressionIsEmptyWithTheErrorLine) {
    Write(R"(<settings><value name="partner" data="a"/></settings>)");
    // The quote in the key ends the quoted name early and leaves an invalid expression. The caller
    // still gets an empty value, not an exception.
    EXPECT_EQ(PartnerParametersReader::Get(L"a']["), L"");
    EXPECT_EQ(logger_->Lines().size(), 1u);
    EXPECT_EQ(logger_->Lines()[0].level, 4000u);
}

}  // namespace
}  // namespace CorvaneDesktopTests
