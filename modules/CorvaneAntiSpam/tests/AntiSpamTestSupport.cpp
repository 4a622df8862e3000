#include "AntiSpamTestSupport.h"

#include "DirectorImpl.h"
#include "DllHelper/DllObject.h"
#include "ParametersImpl.h"
#include "sqlitepp/sqlitepp.h"

#include <boost/filesystem/operations.hpp>

#include <dlfcn.h>

#include <stdexcept>

namespace AntiSpamTests {

const char* const FixtureRules =
    "# the test's rules\n"
    "body 5 cheap watches\n"
    "header Subject 2 winner\n"
    "phishing-host phish.example\n"
    "malware-text CORVANE-MALWARE-MARKER\n";

AntiSpamTest::AntiSpamTest()
    : RuleEngineModuleTest(CorvaneDefinitionsUpdater::ComponentType::AntiSpam, "libAntispamThin.so",
                           ANTISPAM_ENGINE_LIBRARY) {}

void AntiSpamTest::WriteRules(CorvaneCommon::DefinitionsLocationType::Enum location, const std::string& rules) const {
    CorvaneTestSupport::WriteFile(Definitions(location) / "antispam.rules", rules);
}

FakeAntispamControl& AntiSpamTest::UseFakeAntispam(const char* library) {
    void* handle = UseFakeEngine(library);
    auto control = reinterpret_cast<FakeAntispamEngine_Control_t>(::dlsym(handle, "FakeAntispamEngine_Control"));
    if (!control) throw std::runtime_error("the fake engine has no control");
    return *control();
}

boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpamTest::NewDirector(
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> location) {
    const boost::intrusive_ptr<CorvaneAntiSpam::IParameters> parameters =
        DllHelper::Create<CorvaneAntiSpam::Detail::ParametersImpl>();
    parameters->Logger(logger_);
    if (location) parameters->DefinitionsLocation(*location);
    return CorvaneAntiSpam::Detail::DirectorImpl::Create(parameters);
}

CorvaneAntiSpam::ScanResult::Enum AntiSpamTest::Scan(CorvaneAntiSpam::IDirector& director,
                                                     const std::string& message) const {
    // As the e-mail protection module hands a message over: with a NUL, counted in the size.
    const std::string buffer = message + '\0';
    return director.Scan(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
}

boost::filesystem::path AntiSpamTest::OptionsDatabase() const { return DataFolder() / "Options" / "AntiSpam.db"; }

std::optional<std::int64_t> AntiSpamTest::StoredLevel() const {
    if (!boost::filesystem::exists(OptionsDatabase())) return std::nullopt;
    try {
        sqlitepp::session session(OptionsDatabase().string());
        sqlitepp::statement select(session);
        std::int64_t value = 0;
        select << "SELECT aggresivity_level FROM anti_spam WHERE id = 1", sqlitepp::into(value);
        if (!select.exec()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace AntiSpamTests
