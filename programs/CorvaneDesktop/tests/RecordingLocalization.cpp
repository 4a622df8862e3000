// A Localization library for the program's tests only (never installed): it appends every call the program makes
// on its parameters and director, one line each, to the file named by CORVANE_TEST_LOCALIZATION_RECORD.

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Localization/IDirector.h"
#include "Localization/IParameters.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Opens the file for appending on each call and closes it on return, so every line is written out
// before the program goes on, and earlier lines are kept. Without the variable nothing is recorded
// and the library still answers.
void Note(const std::string& line) {
    const char* path = std::getenv("CORVANE_TEST_LOCALIZATION_RECORD");
    if (!path) return;
    std::ofstream out(path, std::ios::app);
    out << line << '\n';
}

class RecordingParameters : public Localization::IParameters {
  public:
    void SetLogger(boost::shared_ptr<Logger::ILogger> logger) override {
        // Tells only whether a logger was given; the object itself is kept for the getter, and an
        // empty one replaces an earlier one.
        Note(std::string("SetLogger ") + (logger ? "set" : "empty"));
        logger_ = logger;
    }
    boost::shared_ptr<Logger::ILogger> GetLogger() override { return logger_; }
    void SetStorage(boost::intrusive_ptr<StorageCommon::IStorage> storage) override {
        Note("SetStorage " + (storage ? std::string("set") : std::string("empty")));
        storage_ = storage;
    }
    boost::intrusive_ptr<StorageCommon::IStorage> GetStorage() override { return storage_; }
    // Written down but not stored: the getter below returns an empty name whatever was set.
    void SetComponentName(const std::string& name) override { Note("SetComponentName " + name); }
    std::string GetComponentName() override { return std::string(); }
    void SetDatabasePath(const boost::filesystem::path& path) override {
        // Records the last part of the path only, so "/a/b/x.db" gives "SetDatabasePath x.db" and
        // the line doesn't depend on the folder.
        Note("SetDatabasePath " + path.filename().string());
    }
    boost::filesystem::path GetDatabasePath() override { return boost::filesystem::path(); }

  private:
    boost::shared_ptr<Logger::ILogger> logger_;
    boost::intrusive_ptr<StorageCommon::IStorage> storage_;
};

class RecordingDirector : public Localization::IDirector {
  public:
    // The director has no signals and no locales, so callers get null or an empty list.
    boost::intrusive_ptr<Localization::ISignals> Signals() override { return nullptr; }
    boost::intrusive_ptr<Localization::ILocale> CurrentLocale() override { return nullptr; }
    boost::intrusive_ptr<Localization::ILocale> FindLocale(const std::string&) override { return nullptr; }
    // Reports success for any id, although no current locale will be returned afterwards.
    bool SetCurrentLocale(std::uint64_t id) override {
        Note("SetCurrentLocale " + std::to_string(id));
        return true;
    }
    std::vector<boost::intrusive_ptr<Localization::ILocale>> Locales() override { return {}; }
    void SetLanguages(const Localization::LanguageTable& languages) override {
        // The number of entries is recorded, not the languages themselves.
        Note("SetLanguages " + std::to_string(languages.size()));
    }
};

}  // namespace

CORVANE_EXPORT boost::intrusive_ptr<Localization::IParameters> CreateParameters() {
    Note("CreateParameters");
    return DllHelper::Create<RecordingParameters>();
}

// The parameters are not passed on, so the director works the same whatever was set on them.
CORVANE_EXPORT boost::intrusive_ptr<Localization::IDirector> CreateDirector(
    boost::intrusive_ptr<Localization::IParameters>) {
    Note("CreateDirector");
    return DllHelper::Create<RecordingDirector>();
}
