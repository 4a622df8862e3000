/*
 * Loads the engine library, binds its C functions by name and wraps them so that tests can pass
 * C++ strings and paths. SetUp must bind the functions before anything else, then starts the
 * engine with FixtureRules and sets level "4"; TearDown shuts it down because its state outlives a
 * single test. Both scan methods go through Scan, which prepares the parameter block and copies
 * the answers into a Scanned.
 */
#include "AntispamEngineTestSupport.h"

#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <dlfcn.h>

namespace AntispamEngineTests {

namespace {

// dlsym returns null for an unknown name, which fails the test and reports the name. The function
// returns void because gtest's ASSERT macros need that.
template <class Function>
void Bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    ASSERT_NE(function, nullptr) << name;
}

std::u16string Utf16(const boost::filesystem::path& path) {
    return StringHelper::ToUtf16(StringHelper::ToWide(path.string()));
}

}  // namespace

// The comment line and the blank line are here on purpose to be parsed: SetUp asserts that the
// list loads, so a parser that rejected either would fail each test of the fixture.
const char* const FixtureRules =
    "# the test's rules\n"
    "body 5 cheap watches\n"
    "header Subject 2 winner\n"
    "url-host 3 spam-links.example\n"
    "phishing-host phish.example\n"
    "\n"
    "malware-text CORVANE-MALWARE-MARKER\n";

void AntispamEngineTest::SetUp() {
    library_ = boost::make_shared<DllHelper::Dll>(boost::filesystem::path(ANTISPAM_ENGINE_LIBRARY));
    void* handle = library_->Handle();
    Bind(handle, "BDAntispamSDK_Initialize", Initialize_);
    Bind(handle, "BDAntispamSDK_Uninitialize", Uninitialize_);
    Bind(handle, "BDAntispamSDK_ScanBuffer", ScanBuffer_);
    Bind(handle, "BDAntispamSDK_ScanPath", ScanPath_);
    Bind(handle, "BDAntispamSDK_Alloc", Alloc_);
    Bind(handle, "BDAntispamSDK_Free", Free_);
    Bind(handle, "BDAntispamSDK_SetSettings", SetSettings_);
    ASSERT_EQ(Initialize(WriteRules("loc1", FixtureRules)), 0);
    ASSERT_EQ(SetLevel(u"4"), 0);
}

void AntispamEngineTest::TearDown() {
    // The engine is the process's: the next test starts from nothing.
    if (Uninitialize_) Uninitialize_();
}

boost::filesystem::path AntispamEngineTest::WriteRules(const std::string& folder, const std::string& rules) {
    const boost::filesystem::path path = folder_.Path() / folder;
    CorvaneTestSupport::WriteFile(path / "antispam.rules", rules);
    return path;
}

std::int32_t AntispamEngineTest::Initialize(const boost::filesystem::path& folder) {
    // `params` holds a bare pointer into this string, so the string has to live until Initialize_
    // returns.
    const std::u16string text = Utf16(folder);
    _InitParams params{};
    params.size = sizeof(params);
    params.definitionsPath = text.c_str();
    return Initialize_(&params);
}

std::int32_t AntispamEngineTest::SetLevel(const std::u16string& value) {
    return SetSettings_(BDANTISPAM_SETTING_AGGRESSIVITY_LEVEL, value.c_str());
}

namespace {

// Parameter block, link block and result are local to one call, so several threads can scan
// through the same fixture at once.
template <class Call>
Scanned Scan(BDAntispamSDK_Alloc_t alloc, BDAntispamSDK_Free_t free, const Call& call) {
    _ScanParams params{};
    params.size = sizeof(params);
    params.mode = 2;
    // The link block comes from the engine's allocator and goes back through the engine's free
    // function with the same kind, never through delete or free().
    auto* urls = static_cast<_ExtrUrlsInfo*>(alloc(BDANTISPAM_ALLOC_EXTR_URLS_INFO));
    urls->size = sizeof(*urls);
    params.urls = urls;
    Scanned scanned{};
    scanned.result = call(&scanned.flags, &params);
    scanned.threatLevel = params.threatLevel;
    // The header is copied by its reported length and does not rely on a terminating zero.
    scanned.addedHeader.assign(params.addedHeader, params.addedHeaderLength);
    // The links are copied into strings here because the block that holds them is released right
    // after.
    for (std::uint32_t i = 0; i < urls->count; ++i) scanned.links.emplace_back(urls->urls[i]);
    free(urls, BDANTISPAM_ALLOC_EXTR_URLS_INFO);
    return scanned;
}

}  // namespace

Scanned AntispamEngineTest::ScanBuffer(const std::string& message) {
    return Scan(Alloc_, Free_, [&](std::int32_t* flags, _ScanParams* params) {
        // The engine takes the size through a pointer, so it needs a variable of its own that
        // lasts for the call. It is 32 bits wide: a message must stay below 4 GiB.
        std::uint32_t size = static_cast<std::uint32_t>(message.size());
        return ScanBuffer_(message.data(), &size, flags, params);
    });
}

Scanned AntispamEngineTest::ScanPath(const boost::filesystem::path& path) {
    const std::u16string text = Utf16(path);
    return Scan(Alloc_, Free_,
                [&](std::int32_t* flags, _ScanParams* params) { return ScanPath_(text.c_str(), flags, params); });
}

}  // namespace AntispamEngineTests
