#pragma once

#include "CorvaneAntiSpam/IOptions.h"
#include "EntryPoints.h"
#include "SignalsImpl.h"
#include "sqlitepp/session.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/optional/optional.hpp>

#include <cstdint>
#include <mutex>
#include <string>

namespace CorvaneAntiSpam {
namespace Detail {

// The aggressiveness level: kept in AntiSpam.db as the engine's own number (0, 4 or 9), applied to the engine at
// start and on every change, announced through the signals object.
//
// Threads: the kernel reads on its remote-call threads and sets from a protected action; the constructor runs on
// the director's thread. setterMutex_ (recursive: a slot of the signal may set again) makes the setter's three
// steps (engine, row, signal) one step, so overlapping sets leave the engine and the row with the same level.
// Reads take no lock: the session is opened with SQLite's full mutex and every statement is its caller's own.
class OptionsImpl : public IOptions {
  public:
    // Binds the engine's setting entry point (throws when the library is gone or lacks it), opens the database
    // (its failures are logged; without it every read gives Medium) and applies the stored level.
    OptionsImpl(const LibraryWeakPtr& library, const boost::intrusive_ptr<SignalsImpl>& signals);
    ~OptionsImpl() override;

    // AntiSpam.db in the data folder's Options.
    static boost::filesystem::path DatabasePath();
    // Low 0, Medium 4, High 9, any other value 0; and back: 0 Low, 9 High, any other number Medium.
    static std::int32_t EngineValue(ProtectionLevel::Enum level);
    static ProtectionLevel::Enum Level(std::int32_t engineValue);

    void Reset() override;
    ProtectionLevel::Enum AggresivityLevel() override;
    void AggresivityLevel(ProtectionLevel::Enum level) override;

  private:
    void CreateOptionsDb();
    void CreateTable();
    // A table of another form than this module's (not two columns) is dropped and made anew.
    void NormalizeTable();
    void DropTable();
    std::int32_t LoadIntOption(const char* column);
    void SaveAgresivityLevelOption(std::int32_t engineValue);
    void SetSessionSetting(const std::wstring& name, const std::wstring& value);

    LibraryWeakPtr library_;
    boost::intrusive_ptr<SignalsImpl> signals_;
    sqlitepp::session session_;
    boost::optional<SetSettingsFunction> setSettings_;
    std::recursive_mutex setterMutex_;
};

}  // namespace Detail
}  // namespace CorvaneAntiSpam
