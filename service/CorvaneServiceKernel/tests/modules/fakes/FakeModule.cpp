// One fake module library, built once per module file name with CORVANE_FAKE_MODULE_<Slot> naming the module
// (and CORVANE_FAKE_MODULE_NAME its slot as text). It honours the module contract, records every call it
// receives in the journal, and fails when the test asks it to:
//
//   CORVANE_FAKE_FAIL_<Slot>=boost             CreateDirector raises an ExceptionHelper exception
//   CORVANE_FAKE_FAIL_<Slot>=standard          CreateDirector raises a plain standard exception
//   CORVANE_FAKE_FAIL_<Slot>=empty-parameters  CreateParameters hands back an empty pointer
//   CORVANE_FAKE_FAIL_<Slot>=empty-director    CreateDirector hands back an empty pointer
//   CORVANE_FAKE_FAIL_<Slot>=boost-without-location  an engine refuses to start without a definitions location
//   CORVANE_FAKE_FAIL_<Slot>=stop              Stop raises an ExceptionHelper exception once recorded
//   CORVANE_FAKE_HOLD=<Slot>.<Call>,...        each call named, once recorded (and journaled "<Call> held"),
//                                              waits until the file <Slot>.<Call> exists in the folder that
//                                              CORVANE_FAKE_RELEASE names
//
// and answers as the test sets (read at each call):
//
//   CORVANE_FAKE_REALTIME_ENABLED=0            real-time protection's options say it is off
//   CORVANE_FAKE_FIREWALL_ENABLED=0            the firewall says it is off
//   CORVANE_FAKE_UP_TO_DATE=0                  the scanner says the definitions are out of date
//   CORVANE_FAKE_COUNT_ExcludeExtensions=<n>   the ignore list's counts (also ExcludePaths); 0 by default
//   CORVANE_FAKE_RULES=<n>                     the firewall starts with n rules (read when it is created)
//   CORVANE_FAKE_ADAPTERS=<a,b,...>            the firewall's network adapters
//   CORVANE_FAKE_WSC_REFUSE=<Antivirus,...>    the security-center products that refuse every report
//   CORVANE_FAKE_WSC_STOPPED=1                 the bridge says the security center does not run
//   CORVANE_FAKE_THROW_<Slot>=<operation>      that operation without arguments (a FAKE_CALL) records itself,
//                                              then throws a plain standard exception
//
// Modules that need a collaborator refuse without it, with the texts the real modules use. Built with
// CORVANE_FAKE_WITHOUT_CREATE_DIRECTOR, the library lacks that export.

#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "FakeIdentity.h"
#include "FakeJournal.h"
#include "Logger/LoggerHolder.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace Fake {
namespace {

std::string Failure() {
    const char* failure = std::getenv("CORVANE_FAKE_FAIL_" CORVANE_FAKE_MODULE_NAME);
    return failure ? failure : "";
}

// CORVANE_FAKE_<name>, read when the fake is asked, so a test can change a module's answers as it goes.
[[maybe_unused]] std::string Setting(const std::string& name) {
    const char* value = std::getenv(("CORVANE_FAKE_" + name).c_str());
    return value ? value : "";
}

// A switch that is on unless its setting says "0".
[[maybe_unused]] bool SettingOn(const std::string& name) { return Setting(name) != "0"; }

void Refuse(const std::string& text) {
    Record("refused: " + text);
    BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(text));
}

[[maybe_unused]] void FailIfAsked() {
    const std::string failure = Failure();
    if (failure == "boost") Refuse(CORVANE_FAKE_MODULE_NAME " refused to start");
    if (failure == "standard") throw std::runtime_error(CORVANE_FAKE_MODULE_NAME " failed without boost");
}

// Whether an engine's parameters carry a definitions location; other modules' parameters count as carrying one.
template <class Parameters>
auto HasLocation(const Parameters& parameters, int) -> decltype(bool(parameters.DefinitionsLocation())) {
    return bool(parameters.DefinitionsLocation());
}
template <class Parameters>
bool HasLocation(const Parameters&, long) {
    return true;
}

// What a recorded call does after recording, as the test asked.
[[maybe_unused]] void AfterCall(const std::string& call) {
    if (call == "Stop" && Failure() == "stop") Refuse(CORVANE_FAKE_MODULE_NAME " failed to stop");
    const std::string name = CORVANE_FAKE_MODULE_NAME "." + call;
    if (("," + Setting("HOLD") + ",").find("," + name + ",") == std::string::npos) return;
    Record(call + " held");
    const std::string release = Setting("RELEASE") + "/" + name;
    // Polls for the test's release file: a fake module loaded by the service links none of the tests' support.
    while (::access(release.c_str(), F_OK) != 0) ::usleep(1000);
}

__attribute__((constructor)) void Loaded() {
    Dl_info info{};
    ::dladdr(reinterpret_cast<void*>(&Loaded), &info);
    Record(std::string("load ") + (info.dli_fname ? info.dli_fname : "?"));
}

__attribute__((destructor)) void Unloaded() { Record("unload"); }

inline std::string Text(bool value) { return value ? "true" : "false"; }

template <class Location>
std::string Text(const Location& location) {
    return std::to_string(static_cast<int>(location));
}

// A plain store, as the real modules' parameters are.
template <class Interface>
class ParametersBase : public Interface {
  public:
    ~ParametersBase() override { Record("~Parameters"); }

    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override {
        Record(std::string("Logger <- ") + (logger ? "logger" : "empty"));
        Logger::LoggerHolder::Instance().Set(logger);
    }
};

template <class Interface, class Parameters>
class DirectorBase : public Interface, public IFakeIdentity {
  public:
    explicit DirectorBase(boost::intrusive_ptr<Parameters> parameters) : parameters_(std::move(parameters)) {
        Record("Director");
    }
    ~DirectorBase() override { Record("~Director"); }

    const char* FakeModuleName() const override { return CORVANE_FAKE_MODULE_NAME; }

  protected:
    boost::intrusive_ptr<Parameters> parameters_;
};

template <class Interface>
class ObjectBase : public Interface {};

}  // namespace
}  // namespace Fake

// A getter/setter pair of a collaborator in a parameters object; the setter records what it was given.
#define FAKE_DIRECTOR_PAIR(Name, Interface)                                   \
  public:                                                                     \
    boost::intrusive_ptr<Interface> Name() const override { return Name##_; } \
    void Name(const boost::intrusive_ptr<Interface>& director) override {     \
        Record(std::string(#Name " <- ") + Describe(director));               \
        Name##_ = director;                                                   \
    }                                                                         \
                                                                              \
  private:                                                                    \
    boost::intrusive_ptr<Interface> Name##_;

#define FAKE_LOCATION_PAIR                                                                               \
  public:                                                                                                \
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> DefinitionsLocation() const override { \
        return location_;                                                                                \
    }                                                                                                    \
    void DefinitionsLocation(CorvaneCommon::DefinitionsLocationType::Enum location) override {           \
        Record("DefinitionsLocation <- " + Text(location));                                              \
        location_ = location;                                                                            \
    }                                                                                                    \
                                                                                                         \
  private:                                                                                               \
    boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> location_;

// An operation without arguments that only records itself.
#define FAKE_CALL(Name)                                                                      \
    void Name() override {                                                                   \
        Record(#Name);                                                                       \
        if (Setting("THROW_" CORVANE_FAKE_MODULE_NAME) == #Name)                             \
            throw std::runtime_error(CORVANE_FAKE_MODULE_NAME " " #Name " failed as asked"); \
        AfterCall(#Name);                                                                    \
    }

// The module's two entry points.
#define FAKE_ENTRY_POINTS(Namespace, CreateParametersName, CreateDirectorName) \
    FAKE_CREATE_PARAMETERS(Namespace, CreateParametersName)                    \
    FAKE_CREATE_DIRECTOR(Namespace, CreateDirectorName)

#define FAKE_CREATE_PARAMETERS(Namespace, CreateParametersName)                          \
    CORVANE_EXPORT boost::intrusive_ptr<Namespace::IParameters> CreateParametersName() { \
        Fake::Record(#CreateParametersName);                                             \
        if (Fake::Failure() == "empty-parameters") return nullptr;                       \
        return DllHelper::Create<Fake::Parameters>();                                    \
    }

#if defined(CORVANE_FAKE_WITHOUT_CREATE_DIRECTOR)
#define FAKE_CREATE_DIRECTOR(Namespace, CreateDirectorName)
#else
#define FAKE_CREATE_DIRECTOR(Namespace, CreateDirectorName)                                           \
    CORVANE_EXPORT boost::intrusive_ptr<Namespace::IDirector> CreateDirectorName(                     \
        boost::intrusive_ptr<Namespace::IParameters> parameters) {                                    \
        Fake::Record(#CreateDirectorName);                                                            \
        Fake::FailIfAsked();                                                                          \
        if (Fake::Failure() == "empty-director") return nullptr;                                      \
        boost::intrusive_ptr<Fake::Parameters> own(static_cast<Fake::Parameters*>(parameters.get())); \
        if (Fake::Failure() == "boost-without-location" && !Fake::HasLocation(*own, 0))               \
            Fake::Refuse(CORVANE_FAKE_MODULE_NAME " has no definitions location");                    \
        Fake::CheckCollaborators(*own);                                                               \
        return DllHelper::Create<Fake::Director>(own);                                                \
    }
#endif

#include "FakeModules.inc"
