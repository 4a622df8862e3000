#include "AntiPhishingTestSupport.h"

#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"

#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>

#include <stdexcept>

namespace AntiPhishingTests {

const char* const FixtureList =
    "# the test's list\n"
    "host phish.example\n"
    "url http://pages.example/login/\n"
    "content enter your card number\n";

AntiPhishingTest::AntiPhishingTest()
    : RuleEngineModuleTest(CorvaneDefinitionsUpdater::ComponentType::AntiPhishing, "libonlinethreatssimple.so",
                           ONLINE_THREATS_ENGINE_LIBRARY) {}

void AntiPhishingTest::WriteList(CorvaneCommon::DefinitionsLocationType::Enum location, const std::string& list) const {
    CorvaneTestSupport::WriteFile(Definitions(location) / "phishing_sig" / "phishing.list", list);
}

FakeOnlineThreatsControl& AntiPhishingTest::UseFakeOnlineThreats() {
    void* handle = UseFakeEngine(FAKE_ONLINE_THREATS_ENGINE_LIBRARY);
    auto control =
        reinterpret_cast<FakeOnlineThreatsEngine_Control_t>(::dlsym(handle, "FakeOnlineThreatsEngine_Control"));
    if (!control) throw std::runtime_error("the fake engine has no control");
    return *control();
}

boost::intrusive_ptr<CorvaneAntiPhishing::IDirector> AntiPhishingTest::NewDirector(
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> location) {
    const boost::intrusive_ptr<CorvaneAntiPhishing::IParameters> parameters =
        DllHelper::Create<CorvaneAntiPhishing::Detail::ParametersImpl>();
    parameters->Logger(logger_);
    if (location) parameters->DefinitionsLocation(*location);
    return CorvaneAntiPhishing::Detail::DirectorImpl::Create(parameters);
}

std::vector<boost::filesystem::path> AntiPhishingTest::TemporaryFolders() const {
    std::vector<boost::filesystem::path> folders;
    const boost::filesystem::path root = DataFolder() / CorvaneAntiPhishing::Detail::DirectorImpl::TemporaryRoot;
    boost::system::error_code error;
    for (boost::filesystem::directory_iterator entry(root, error), end; !error && entry != end; ++entry)
        folders.push_back(entry->path());
    return folders;
}

}  // namespace AntiPhishingTests
