// The engine's result codes: names and the error check.

#include "Error.h"
#include "ExceptionHelper/Exception.h"
#include "VendorSdk/Antispam.h"

#include <gtest/gtest.h>

namespace {

// The codes are held unsigned because 0xC0000000 and above do not fit a positive int32_t; the cast
// in the loop hands the same bits over as a negative number. The last three rows test the
// fallback: 0xC000000F and 0xC0000001 lie in gaps between named codes, and 5 lies far outside
// them, so a lookup that took the nearest name would fail here.
TEST(AntiSpamErrorTest, NamesEveryCode) {
    const struct {
        std::uint32_t code;
        const char* name;
    } names[] = {
        {0xC0000000u, "BDANTISPAM_ERROR_FAILED"},
        {0xC0000003u, "BDANTISPAM_ERROR_LOAD_CORE_LIBRARY"},
        {0xC0000004u, "BDANTISPAM_ERROR_NO_MEMORY"},
        {0xC0000005u, "BDANTISPAM_ERROR_BUSY"},
        {0xC0000006u, "BDANTISPAM_ERROR_INVALIDPARAMETER"},
        {0xC0000007u, "BDANTISPAM_ERROR_CORE_ENGINE"},
        {0xC0000008u, "BDANTISPAM_ERROR_INIT_REQUIRED"},
        {0xC0000009u, "BDANTISPAM_ERROR_ALREADY_INITIALIZED"},
        {0xC000000Au, "BDANTISPAM_ERROR_BUFFERTOOSMALL"},
        {0xC000000Bu, "BDANTISPAM_ERROR_FILE_ACCESS"},
        {0xC000000Cu, "BDANTISPAM_ERROR_BLACKBOX_NO_ELEMENT"},
        {0xC000000Du, "BDANTISPAM_ERROR_UNEXPECTED"},
        {0xC000000Eu, "BDANTISPAM_ERROR_INVALIDSIGPATH"},
        {0xC0000010u, "BDANTISPAM_ERROR_CLOUD_NO_RESPONSE"},
        {0xC0000011u, "BDANTISPAM_ERROR_COULDNOTUPDATE"},
        {0xC000000Fu, "unknown"},
        {0xC0000001u, "unknown"},
        {5u, "unknown"},
    };
    // A mismatch prints the code in decimal, so 0xC000000F shows up as 3221225487.
    for (const auto& name : names)
        EXPECT_EQ(CorvaneAntiSpam::Error::ToString(static_cast<std::int32_t>(name.code)), name.name) << name.code;
}

// Zero passes with or without a text. The rows below cover both a negative code and the positive
// 5, so the check must test for nonzero; a test for negative values would let 5 through.
TEST(AntiSpamErrorTest, ChecksThrowForEveryFailure) {
    EXPECT_NO_THROW(CorvaneAntiSpam::Error::CheckErrors(0));
    EXPECT_NO_THROW(CorvaneAntiSpam::Error::CheckErrors(0, "text. "));
    // The expected message is the text followed directly by the name, with nothing put between
    // them. That is why the longer text ends in ". " itself.
    const struct {
        std::int32_t code;
        std::string text;
        std::string message;
    } failures[] = {
        {BDANTISPAM_ERROR_FILE_ACCESS, "", "BDANTISPAM_ERROR_FILE_ACCESS"},
        {BDANTISPAM_ERROR_FILE_ACCESS, "Couldn't set session setting /eml/global/AggressivityLevel to value 4. ",
         "Couldn't set session setting /eml/global/AggressivityLevel to value 4. BDANTISPAM_ERROR_FILE_ACCESS"},
        {5, "", "unknown"},
    };
    for (const auto& failure : failures) {
        try {
            // An empty text selects the call with one argument, so the table exercises both ways
            // of calling the check.
            if (failure.text.empty())
                CorvaneAntiSpam::Error::CheckErrors(failure.code);
            else
                CorvaneAntiSpam::Error::CheckErrors(failure.code, failure.text);
            // Reached when the call returned instead of throwing. ADD_FAILURE records this and
            // lets the loop go on to the next row.
            ADD_FAILURE() << "no exception for " << failure.code;
        } catch (const ExceptionHelper::Exception& error) {
            EXPECT_EQ(std::string(error.what()), failure.message);
        }
    }
}

}  // namespace
