#pragma once

#include "BlockPage.h"
#include "CorvaneWebProtection/IOptions.h"
#include "OptionsTable.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace CorvaneWebProtection {
namespace Detail {

// The module's feature switches in WebProtection.db, one table per feature, and the block page prepared for the
// current language. On every start it carries the switches of the earlier single table (http_interceptor) over
// and drops that table.
//
// Threads: the switches take no lock of this object; every getter and setter is one statement on the shared
// session, and signals run on the setter's thread. The locale and the block page are guarded by one recursive
// mutex, so a page is never filled while it is being prepared again.
template <class Interface>
class OptionsImpl : public Interface {
  public:
    // Opens (creating when missing) the database in the data folder's Options folder and its tables. A database
    // that cannot be opened, or a table that cannot be made, fails the creation with ExceptionHelper::Exception:
    // the module never works on an absent session.
    explicit OptionsImpl(const boost::intrusive_ptr<Signals>& signals);

    void WebProtectionEnable(bool value) override;
    bool WebProtectionEnabled() override;
    void PhishingDetectionEnable(bool value) override;
    bool PhishingDetectionEnabled() override;
    void AdultContentDetectionEnable(bool value) override;
    bool AdultContentDetectionEnabled() override;
    bool AdultContentDetectionIgnoreWebProtectionEnabled() override;
    void MalwareUrlsDetectionEnable(bool value) override;
    bool MalwareUrlsDetectionEnabled() override;
    void MalwareScannerEnable(bool value) override;
    bool MalwareScannerEnabled() override;
    void CurrentLocale(std::int32_t locale) override;
    void ResetWebProtection() override;
    void ResetAdultContentDetection() override;

    // The module's session, on which the scanner pool's options open their table.
    boost::shared_ptr<sqlitepp::session> Session() const { return session_; }
    // The page that replaces a blocked one, in the current language.
    std::string BlockPageFor(const std::wstring& url);

    static boost::filesystem::path DatabasePath();

  private:
    void CreateSession();
    void CreateTables();
    // False when the old table's options could not be stored anew, which then keeps it.
    bool ReadOldOptions();
    void DropOldTable();
    // The setting of the table's row `Row` as its table holds it; its default when the row is missing or unreadable.
    template <class Row>
    bool Read();
    // Stores the setting of the row `Row` in its table; throws as OptionsTable::SetOptionValue does.
    template <class Row>
    void Write(bool value);

    boost::intrusive_ptr<Signals> signals_;
    BlockPage blockPage_;
    boost::recursive_mutex blockPageLock_;
    std::int32_t currentLocale_ = 0;
    boost::shared_ptr<sqlitepp::session> session_;
    // One a table the settings the options keep name (CorvaneWebProtection/Settings.h), by the table's name; made in
    // the constructor and read only after.
    std::map<std::wstring, boost::shared_ptr<OptionsTable>> tables_;
};

typedef OptionsImpl<IOptions> Options;

}  // namespace Detail
}  // namespace CorvaneWebProtection
