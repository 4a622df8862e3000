// The preset name box, its view and its presenter, in the main window's light box of the whole page tree.

#include "ParentalControlTestSupport.h"

#include "CorvaneDesktop/ParentalControl/IParentalControlPresetName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::View::IParentalControlPresetName;
typedef IParentalControlPresetName::Scenario Scenario;

const wchar_t* const Input = L"#parental-control-preset-name-input";
const wchar_t* const Submit = L"#parental-control-preset-name-submit";
const wchar_t* const Close = L"#parental-control-preset-name-close";

// The box is reached in two ways, which follow different rules: through its interface, as the
// presenter side would set it, and through typed input and clicks in the drawn page.
class ParentalControlPresetNameTest : public ParentalControlPageTest {
  protected:
    void SetUp() override {
        ParentalControlPageTest::SetUp();
        Open();
    }
    IParentalControlPresetName& Box() { return Page<IParentalControlPresetName>(NameBox); }
    void Show() {
        Window().ShowParentalControlPresetName();
        RunUntilIdle();
    }
    // The typed text replaces what the field held, so typing an empty text empties it.
    void Type(const std::wstring& text) {
        ASSERT_TRUE(driver_->Type(Element(NameBox, Input), text));
        RunUntilIdle();
    }
    bool SubmitDisabled() { return Element(NameBox, Submit)->IsDisabled(); }
    // "1" stands for a valid name and "0" for one marked invalid.
    std::wstring StateValid() { return Element(NameBox, L"div[state-valid]")->GetAttribute("state-valid"); }
};

// Typed text of blanks alone keeps the submit button disabled. The blanks are not cut from a
// usable name: it is read back as three blanks and the K.
TEST_F(ParentalControlPresetNameTest, ANewBoxIsForARenameAndTheSubmitButtonFollowsTheTyping) {
    EXPECT_EQ(Box().GetScenario(), Scenario::Rename);
    Show();
    ASSERT_EQ(ShownLightBox(), "ParentalControlPresetName");
    EXPECT_TRUE(SubmitDisabled());
    Type(L"   ");
    EXPECT_TRUE(SubmitDisabled());
    // A letter after the blanks makes it usable again: no page script does it.
    Type(L"   K");
    EXPECT_FALSE(SubmitDisabled());
    EXPECT_EQ(Box().Name(), L"   K");
    Type(L"");
    EXPECT_TRUE(SubmitDisabled());
}

TEST_F(ParentalControlPresetNameTest, ANamePutInIsUsableUnlessEmptyAndClearEmptiesIt) {
    Box().Name(L"");
    EXPECT_TRUE(SubmitDisabled());
    // A name set from code is checked only for being empty, so the single blank that would not do
    // when typed enables the button here.
    Box().Name(L" ");
    EXPECT_FALSE(SubmitDisabled());
    EXPECT_EQ(Box().Name(), L" ");
    Box().Clear();
    EXPECT_TRUE(SubmitDisabled());
    EXPECT_EQ(Box().Name(), L"");
}

TEST_F(ParentalControlPresetNameTest, PrepareMarksTheNameValidAndTheScenarioAloneChangesNothingElse) {
    Box().SetInvalid();
    EXPECT_EQ(StateValid(), L"0");
    // Setting the scenario leaves the invalid mark alone; it takes Prepare to set the scenario and
    // clear the mark together.
    Box().SetScenario(Scenario::Rename);
    EXPECT_EQ(StateValid(), L"0");
    Box().Prepare(Scenario::Add);
    EXPECT_EQ(StateValid(), L"1");
    EXPECT_EQ(Box().GetScenario(), Scenario::Add);
    Box().SetScenario(Scenario::Rename);
    EXPECT_EQ(Box().GetScenario(), Scenario::Rename);
    EXPECT_EQ(StateValid(), L"1");
}

TEST_F(ParentalControlPresetNameTest, ASubmitCarriesTheScenarioTheBoxWasPreparedFor) {
    std::vector<Scenario::Enum> submitted;
    // Declared after the vector, so it is destroyed first and the slot cannot run with a reference
    // to a vector that is gone.
    const boost::signals2::scoped_connection connection =
        Box().ConnectSubmitted([&submitted](Scenario::Enum scenario) { submitted.push_back(scenario); });
    Box().Name(L"Kids");
    Show();
    ASSERT_TRUE(Click(NameBox, Submit));
    // The name is not put in again: Prepare leaves it, so the submit button stays usable for the
    // second click.
    Box().Prepare(Scenario::Add);
    Show();
    ASSERT_TRUE(Click(NameBox, Submit));
    EXPECT_EQ(submitted, (std::vector<Scenario::Enum>{Scenario::Rename, Scenario::Add}));
}

TEST_F(ParentalControlPresetNameTest, CloseTakesTheBoxAwayWithoutAskingTheServiceWhateverTheScenario) {
    for (const Scenario::Enum scenario : {Scenario::Add, Scenario::Rename}) {
        Box().Prepare(scenario);
        Box().Name(L"Kids");
        Show();
        ASSERT_EQ(ShownLightBox(), "ParentalControlPresetName");
        // Leaves only the calls made by the close button to be counted; the sum is 0 only if
        // neither a rename nor an add was sent.
        fake_->ClearRecords();
        ASSERT_TRUE(Click(NameBox, Close));
        EXPECT_EQ(ShownLightBox(), "none");
        EXPECT_EQ(CountCalls<CorvaneServiceKernel::IRpcWebProtection::Method::UpdatePresetName>() +
                      CountCalls<CorvaneServiceKernel::IRpcWebProtection::Method::AddPreset>(),
                  0u);
        // Closing does not clear the box either: the name stays until someone clears or replaces
        // it.
        EXPECT_EQ(Box().Name(), L"Kids");
    }
}

}  // namespace
}  // namespace CorvaneDesktopTests
