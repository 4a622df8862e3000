// A stand-in for the application updater library, for the command line's tests: it answers as the test scripts
// it through the environment, read when the director is created.
//
//   CORVANE_FAKE_UPDATE=none            the check completes and finds nothing (also when unset)
//   CORVANE_FAKE_UPDATE=<id>:<installed>:<available>[;...]
//                                       the check completes and finds these components; an empty version is
//                                       an absent one ("3::2.0.0.0" is a component that is not installed)
//   CORVANE_FAKE_UPDATE=incomplete      the check ends without reaching the update services
//   CORVANE_FAKE_UPDATE=fail            CreateDirector throws
//   CORVANE_FAKE_UPDATE_URL=<text>      the update address of a found update (a fixed https address if unset,
//                                       none when "none")
//   CORVANE_FAKE_UPDATE_JOURNAL=<file>  each call and release is appended there as one line
//
// Built with CORVANE_FAKE_WITHOUT_CREATE_DIRECTOR, the library lacks that export.

#include "CorvaneApplicationUpdater/IDirector.h"
#include "CorvaneApplicationUpdater/IParameters.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "StringHelper/StringHelper.h"

#include <boost/algorithm/string/split.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An unset variable reads as empty text, since a string must not be built from a null pointer.
std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The journal is opened, appended to and closed for each line, so a line is on file at once and no
// open stream has to outlive the objects that record their release.
void Record(const std::string& line) {
    const std::string journal = Setting("CORVANE_FAKE_UPDATE_JOURNAL");
    if (journal.empty()) return;
    std::ofstream(journal, std::ios::app) << line << "\n";
}

// Runs when the library is unloaded or the process exits. Where "unload" stands among the
// destructor lines shows whether the objects were released before the library went.
__attribute__((destructor)) void Unloaded() { Record("unload"); }

// Only empty text means an absent version; other text is left to FromString to read.
boost::optional<MsiHelper::Version> VersionOf(const std::string& text) {
    if (text.empty()) return boost::none;
    return MsiHelper::Version::FromString(StringHelper::ToWide(text));
}

class Component : public CorvaneApplicationUpdater::IComponent {
  public:
    explicit Component(const std::string& script) {
        std::vector<std::string> fields;
        boost::split(fields, script, [](char c) { return c == ':'; });
        fields.resize(3);
        // stoi throws on text that does not begin with a number, and the exception leaves through
        // CheckForNewVersion.
        id_ = static_cast<CorvaneUpdaterKernel::ComponentId::Enum>(std::stoi(fields[0]));
        installed_ = VersionOf(fields[1]);
        available_ = VersionOf(fields[2]);
    }
    ~Component() override { Record("~Component"); }
    CorvaneUpdaterKernel::ComponentId::Enum Id() const override { return id_; }
    boost::optional<MsiHelper::Version> InstalledVersion() const override { return installed_; }
    boost::optional<MsiHelper::Version> AvailableVersion() const override { return available_; }
    boost::optional<std::wstring> Notes() const override { return std::wstring(L"notes"); }

  private:
    CorvaneUpdaterKernel::ComponentId::Enum id_ = CorvaneUpdaterKernel::ComponentId::CorvaneInstaller;
    boost::optional<MsiHelper::Version> installed_;
    boost::optional<MsiHelper::Version> available_;
};

class Components : public CorvaneApplicationUpdater::IComponents {
  public:
    ~Components() override { Record("~Components"); }
    std::uint64_t Count() const override { return items_.size(); }
    boost::intrusive_ptr<CorvaneApplicationUpdater::IComponent> Get(std::uint64_t index) const override {
        // An index past the end gives a null pointer instead of reading outside the list.
        return index < items_.size() ? items_[index] : nullptr;
    }
    std::vector<boost::intrusive_ptr<CorvaneApplicationUpdater::IComponent>> items_;
};

// Handlers can be connected, but the director raises no signal: what a check found is fetched
// through UpdateInfo.
class SignalsObject : public CorvaneApplicationUpdater::ISignals {
  public:
    boost::signals2::connection NewVersionAvailable(
        const boost::function<NewVersionAvailableSignature>& handler) override {
        return signal_.connect(handler);
    }

  private:
    boost::signals2::signal<NewVersionAvailableSignature> signal_;
};

class Parameters : public CorvaneApplicationUpdater::IParameters {
  public:
    ~Parameters() override { Record("~Parameters"); }
    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override {
        // The logger is not kept; the journal tells only whether one was given.
        Record(std::string("Logger <- ") + (logger ? "logger" : "empty"));
    }
};

class Director : public CorvaneApplicationUpdater::IDirector {
  public:
    // The script is read once here, so a later change of the variable does not affect this
    // director. The update address is read later, during the check.
    explicit Director(boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters> parameters)
        : parameters_(std::move(parameters)), script_(Setting("CORVANE_FAKE_UPDATE")) {}
    ~Director() override { Record("~Director"); }

    boost::intrusive_ptr<CorvaneApplicationUpdater::ISignals> Signals() override { return signals_; }
    // The whole check runs inside this call, so its result is ready on return and there is no
    // background work for Stop or Join to end.
    void CheckForNewVersion() override {
        Record("CheckForNewVersion");
        if (script_ == "incomplete") return;
        // Set before the script is looked at further, because a check that finds nothing has still
        // completed; only "incomplete" leaves it false.
        completed_ = true;
        if (script_.empty() || script_ == "none") return;
        // Each check that finds something builds a new list, so a caller still holding an earlier
        // one keeps it unchanged.
        components_ = DllHelper::Create<Components>();
        std::vector<std::string> entries;
        boost::split(entries, script_, [](char c) { return c == ';'; });
        for (const std::string& entry : entries) components_->items_.push_back(DllHelper::Create<Component>(entry));
        const std::string url = Setting("CORVANE_FAKE_UPDATE_URL");
        // With "none" the components are still reported but the address stays empty, which scripts
        // an update that cannot be fetched.
        if (url != "none") url_ = StringHelper::ToWide(url.empty() ? "https://updates.corvane.test/update" : url);
    }
    void Stop() override { Record("Stop"); }
    void Join() override { Record("Join"); }
    void StopScheduler() override { Record("StopScheduler"); }
    void JoinScheduler() override { Record("JoinScheduler"); }
    // Before a check, or after one that found nothing, the caller's pointer becomes null and its
    // address empty; whatever they held is replaced.
    void UpdateInfo(boost::intrusive_ptr<CorvaneApplicationUpdater::IComponents>& components,
                    std::wstring& url) override {
        Record("UpdateInfo");
        components = components_;
        url = url_;
    }
    bool ForceUpdate() override { return false; }
    bool LastCheckCompleted() override {
        Record("LastCheckCompleted");
        return completed_;
    }

  private:
    // Members go in reverse order after the destructor's body. If the director holds the last
    // references, the journal reads ~Director, ~Components, one ~Component for each item, then
    // ~Parameters.
    boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters> parameters_;
    const boost::intrusive_ptr<SignalsObject> signals_ = DllHelper::Create<SignalsObject>();
    const std::string script_;
    boost::intrusive_ptr<Components> components_;
    std::wstring url_;
    bool completed_ = false;
};

}  // namespace

CORVANE_EXPORT boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters> CreateParameters() {
    Record("CreateParameters");
    return DllHelper::Create<Parameters>();
}

#if !defined(CORVANE_FAKE_WITHOUT_CREATE_DIRECTOR)
CORVANE_EXPORT boost::intrusive_ptr<CorvaneApplicationUpdater::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneApplicationUpdater::IParameters> parameters) {
    // Recorded before the scripted failure, so the journal shows the attempt even when the call
    // throws.
    Record("CreateDirector");
    if (Setting("CORVANE_FAKE_UPDATE") == "fail") throw std::runtime_error("the fake updater failed as asked");
    return DllHelper::Create<Director>(std::move(parameters));
}
#endif
