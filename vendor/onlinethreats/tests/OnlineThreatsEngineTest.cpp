// The online-threats engine, loaded and bound by name, judging pages by lists the tests write.

#include "CorvaneTestSupport/TemporaryFolder.h"
#include "DllHelper/Dll.h"
#include "StringHelper/StringHelper.h"
#include "VendorSdk/OnlineThreats.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/optional/optional.hpp>

#include <dlfcn.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The URL and content lines differ in letter case from the addresses and pages tested against
// them, so a match shows that case is ignored. The comment line and the blank line must be
// accepted too, or Initialize in SetUp would not return 0.
const char* const FixtureList =
    "# the test's list\n"
    "host phish.example\n"
    "url HTTP://pages.example/login/\n"
    "\n"
    "content Enter Your Card Number\n";

std::u16string Utf16(const std::string& text) { return StringHelper::ToUtf16(StringHelper::ToWide(text)); }

// The type to cast to is deduced from the member passed in, so each name must be paired with the
// member of its own type; dlsym returns an untyped pointer and cannot check the pair. The result
// goes through a reference because ASSERT_NE needs a function that returns void.
template <class Function>
void Bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    ASSERT_NE(function, nullptr) << name;
}

// Every test starts with the library loaded, its functions bound and the fixture list in force
// from "loc1", a folder the tests name again to return to that list. folder_ is declared first and
// so is destroyed last, after the library is let go.
class OnlineThreatsEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = boost::make_shared<DllHelper::Dll>(boost::filesystem::path(ONLINE_THREATS_ENGINE_LIBRARY));
        Bind(library_->Handle(), "BDOnlineThreats_Initialize", initialize_);
        Bind(library_->Handle(), "BDOnlineThreats_Uninitialize", uninitialize_);
        Bind(library_->Handle(), "BDOnlineThreats_ScanBuffer", scanBuffer_);
        Bind(library_->Handle(), "BDOnlineThreats_ScanPath", scanPath_);
        ASSERT_EQ(Initialize(WriteList("loc1", FixtureList)), 0);
    }
    void TearDown() override {
        // The pointer is still null when SetUp stopped before binding it. The status is dropped,
        // since a test may have ended with the engine already uninitialized.
        if (uninitialize_) uninitialize_();
    }

    // Returns the definitions folder, not the list or its folder, because Initialize adds
    // "phishing_sig" itself. For "loc2" the list is written to loc2/phishing_sig/phishing.list and
    // loc2 is returned.
    boost::filesystem::path WriteList(const std::string& location, const std::string& list) {
        const boost::filesystem::path definitions = folder_.Path() / location;
        CorvaneTestSupport::WriteFile(definitions / "phishing_sig" / "phishing.list", list);
        return definitions;
    }

    std::int32_t Initialize(const boost::filesystem::path& definitions,
                            const boost::optional<boost::filesystem::path>& temporary = boost::none) {
        // These strings are named locals because params holds bare pointers into them, which must
        // stay valid until initialize_ returns.
        const std::u16string definitionsText = Utf16(definitions.string());
        const std::u16string signatureText = Utf16((definitions / "phishing_sig").string());
        const std::u16string temporaryText = Utf16(temporary ? temporary->string() : std::string());
        _InitParams params{};
        params.size = sizeof(params);
        params.definitionsPath = definitionsText.c_str();
        params.signaturePath = signatureText.c_str();
        // No temporary folder is passed as null, which is not the same as a pointer to an empty
        // text.
        params.temporaryPath = temporary ? temporaryText.c_str() : nullptr;
        return initialize_(&params);
    }

    // The verdict, or the status when the scan failed (as a negative number it never collides with a verdict).
    std::int64_t Scan(const std::string& page, const std::string& url) {
        _ScanResults results{};
        results.size = sizeof(results);
        const std::u16string urlText = Utf16(url);
        const std::int32_t status =
            scanBuffer_(page.data(), static_cast<std::uint32_t>(page.size()), urlText.c_str(), &results);
        return status == 0 ? static_cast<std::int64_t>(results.verdict) : status;
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    boost::shared_ptr<DllHelper::Dll> library_;
    BDOnlineThreats_Initialize_t initialize_ = nullptr;
    BDOnlineThreats_Uninitialize_t uninitialize_ = nullptr;
    BDOnlineThreats_ScanBuffer_t scanBuffer_ = nullptr;
    BDOnlineThreats_ScanPath_t scanPath_ = nullptr;
};

// The host cases pin down where a name may match: "notphish.example" ends in the listed name but
// not after a dot, so it gives 0, while "Secure.PHISH.example:8443" lies below it and gives 1.
// With user info, only what follows the '@' counts as the host.
TEST_F(OnlineThreatsEngineTest, JudgesTheUrlAndThePage) {
    const struct {
        const char* name;
        const char* page;
        const char* url;
        std::int64_t verdict;
    } cases[] = {
        {"listed host", "hello", "http://phish.example/", 1},
        {"host below a listed one", "hello", "https://Secure.PHISH.example:8443/x?y", 1},
        {"look-alike host", "hello", "http://notphish.example/", 0},
        {"listed host only in the user info", "hello", "http://phish.example@good.example/", 0},
        {"listed host behind user info", "hello", "http://good.example@phish.example/", 1},
        {"listed URL prefix", "hello", "http://pages.example/LOGIN/account", 1},
        {"another path of the prefix's host", "hello", "http://pages.example/about", 0},
        {"listed content", "<p>Please enter your card number</p>", "http://shop.example/", 1},
        {"clean page", "<p>Welcome</p>", "http://shop.example/", 0},
        {"empty URL", "<p>Welcome</p>", "", 0},
        {"empty page and URL", "", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Scan(c.page, c.url), c.verdict) << c.name;

    // The same listed text is now read from a file, under a URL that is not listed, so the verdict
    // of 1 can come only from the file's content.
    const boost::filesystem::path page = folder_.Path() / "page.html";
    CorvaneTestSupport::WriteFile(page, "Enter your card number");
    const std::u16string pageText = Utf16(page.string()), missingText = Utf16((folder_.Path() / "none").string());
    const std::u16string url = u"http://shop.example/";
    _ScanResults results{};
    results.size = sizeof(results);
    EXPECT_EQ(scanPath_(pageText.c_str(), url.c_str(), &results), 0);
    EXPECT_EQ(results.verdict, 1u);
    EXPECT_EQ(scanPath_(missingText.c_str(), url.c_str(), &results), BDONLINETHREATS_ERROR_FILE_ACCESS);
}

// Each reload must fail as a whole and change nothing: the scan after it still finds
// phish.example, which only the list from SetUp names. In "bad1" a valid host line comes before
// the unknown keyword and does not save the list.
TEST_F(OnlineThreatsEngineTest, AListThatCannotBeReadLeavesThePreviousOneInForce) {
    // Here the signature folder exists without a list in it, whereas "missing" below is never
    // created at all.
    boost::filesystem::create_directories(folder_.Path() / "empty" / "phishing_sig");
    const struct {
        const char* name;
        boost::filesystem::path definitions;
    } unreadable[] = {
        {"no list", folder_.Path() / "empty"},
        {"no signature folder", folder_.Path() / "missing"},
        {"an unknown keyword", WriteList("bad1", "host a.example\nfrobnicate b\n")},
        {"a host without a name", WriteList("bad2", "host\n")},
        {"two prefixes on one line", WriteList("bad3", "url http://a.example/ http://b.example/\n")},
        {"content without text", WriteList("bad4", "content   \n")},
    };
    for (const auto& list : unreadable) {
        EXPECT_EQ(Initialize(list.definitions), BDONLINETHREATS_ERROR_INVALIDSIGPATH) << list.name;
        EXPECT_EQ(Scan("", "http://phish.example/"), 1) << list.name;
    }
}

TEST_F(OnlineThreatsEngineTest, RefusesCallsItCannotServe) {
    // A temporary folder must exist when one is named.
    EXPECT_EQ(Initialize(folder_.Path() / "loc1", folder_.Path() / "no-such-folder"),
              BDONLINETHREATS_ERROR_INVALIDPARAMETER);
    // The same definitions pass with a folder that exists, so the refusal above was due to the
    // temporary folder alone.
    EXPECT_EQ(Initialize(folder_.Path() / "loc1", folder_.Path()), 0);
    EXPECT_EQ(initialize_(nullptr), BDONLINETHREATS_ERROR_INVALIDPARAMETER);

    _ScanResults results{};
    results.size = sizeof(results);
    // Each of these calls has a single null argument and is otherwise complete, so the status can
    // be traced to that argument. The page size of 1 matters in the second one: it claims a byte
    // that a null page cannot supply.
    EXPECT_EQ(scanBuffer_("x", 1, nullptr, &results), BDONLINETHREATS_ERROR_INVALIDPARAMETER);
    EXPECT_EQ(scanBuffer_(nullptr, 1, u"", &results), BDONLINETHREATS_ERROR_INVALIDPARAMETER);
    EXPECT_EQ(scanBuffer_("x", 1, u"", nullptr), BDONLINETHREATS_ERROR_INVALIDPARAMETER);

    // The order is the point here: after the engine is uninitialized, both a scan and a second
    // uninitialize report that INIT is required, and a new Initialize brings the verdicts back.
    ASSERT_EQ(uninitialize_(), 0);
    EXPECT_EQ(Scan("", "http://phish.example/"), BDONLINETHREATS_ERROR_INIT_REQUIRED);
    EXPECT_EQ(uninitialize_(), BDONLINETHREATS_ERROR_INIT_REQUIRED);
    ASSERT_EQ(Initialize(folder_.Path() / "loc1"), 0);
    EXPECT_EQ(Scan("", "http://phish.example/"), 1);
}

// Scans run on while the list is replaced again and again: each sees one whole list.
TEST_F(OnlineThreatsEngineTest, ScansDuringReloadsSeeOneWholeList) {
    const boost::filesystem::path first = folder_.Path() / "loc1";
    const boost::filesystem::path second = WriteList("loc2", "host other.example\n");
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> scanners;
    // The scanners capture the locals by reference, so they must be joined before the test
    // returns. Scan can be shared among them because it writes only to its own locals.
    for (int i = 0; i < 8; ++i)
        scanners.emplace_back([&] {
            while (!stop) {
                // Exactly one of the two lists names each host.
                const std::int64_t first = Scan("", "http://phish.example/");
                // A reload may fall between the two scans, so the sum is not always 1: it is 2
                // when phish.example meets the first list and other.example the second, and 0 the
                // other way round. A failed scan returns its negative status and is counted as a
                // failure.
                const std::int64_t both = first + Scan("", "http://other.example/");
                if ((first != 0 && first != 1) || both < 0 || both > 2) ++failures;
            }
        });
    // Even rounds load the second list and odd ones the first, so every reload changes the list in
    // force.
    for (int reload = 0; reload < 400; ++reload) ASSERT_EQ(Initialize(reload % 2 ? first : second), 0);
    stop = true;
    for (std::thread& scanner : scanners) scanner.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
