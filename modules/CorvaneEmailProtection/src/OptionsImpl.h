#pragma once

#include "CorvaneEmailProtection/IOptions.h"
#include "SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <string>

namespace sqlitepp {
class session;
}

namespace CorvaneEmailProtection {
namespace Detail {

// The switch in row 1 of pop3_interceptor (no row: on) and the locale in memory. The switch is read from the
// database on every query; the director keeps its own copy through the Enabled signal.
//
// Threads: the kernel's remote-call threads. The lock guards the locale only; each switch call runs its own
// statement on the shared connection, which serialises itself.
class OptionsImpl : public IOptions {
  public:
    // Creates the table; a failure is logged and the options are made all the same.
    OptionsImpl(const boost::intrusive_ptr<SignalsImpl>& signals, const boost::weak_ptr<sqlitepp::session>& session);

    void EmailProtectionEnable(bool enable) override;
    bool EmailProtectionEnabled() override;
    std::int32_t CurrentLocale() override;
    void CurrentLocale(std::int32_t locale) override;
    void Reset() override;

  private:
    void CreateTable();
    // Gives a table of an earlier version the settings' columns it lacks; their settings then read as their defaults.
    void AddMissingColumns();
    // Throws, logged, when the row could not be written (no database, or its error).
    void SaveEmailProtectionEnable(bool enable);
    // The setting of the table's row `Row` (CorvaneEmailProtection/Settings.h) in its column; its default without a
    // database, a row or a value, and when the read fails (logged).
    template <class Row>
    typename Row::Value LoadOption();

    boost::intrusive_ptr<SignalsImpl> signals_;
    boost::weak_ptr<sqlitepp::session> session_;
    boost::recursive_mutex mutex_;
    std::int32_t currentLocale_ = 0;
};

}  // namespace Detail
}  // namespace CorvaneEmailProtection
