#pragma once

#include "CorvaneScannerScheduler/IDirector.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcScannerSchedulerImplData>;

// The server object of IRpcScannerScheduler: the schedule of automatic scans, read at once and changed only
// behind the PIN lock. The scan time travels as ISO basic text ("20020131T120000", with ".ffffff" when the second
// has a fraction), converted without any zone shift. The module's six signals go to every recorded program.
//
// The scheduler module may be created after the object serves (once the scanner exists); the kernel then runs
// AttachSignals again and tells the programs through Initialized.
//
// Threads: the methods run on the interface server's threads, queued changes on the PIN lock's action worker,
// the relay on whichever thread changed the schedule. AttachSignals runs on the thread that creates the module;
// it replaces each connection whole (a relay may run meanwhile on the old or the new one, never on both).
class RpcScannerScheduler final : public Detail::SignalsEmiterImpl<RpcScannerSchedulerImplData>,
                                  public RpcScannerSchedulerImplData,
                                  public boost::enable_shared_from_this<RpcScannerScheduler> {
  public:
    RpcScannerScheduler();
    ~RpcScannerScheduler();

    // Connects the module's six signals to the callbacks, replacing earlier connections; nothing (and the earlier
    // connections stay) without the module.
    void AttachSignals();
    // Takes the module set, attaches and tells the connected programs whether the module is there.
    void SetModules(boost::shared_ptr<Modules> modules);

    bool Initialized();
    // The settings' setters and getters, made from the scheduler's table (CorvaneScannerScheduler/Settings.h) over
    // ReadSetting and WriteSetting; the scan time's are the object's own (its wire text is the module's time).
    CORVANE_SCANNERSCHEDULER_SETTINGS(CORVANE_SETTING_BODIES, _)
    void ScanTime(const std::string& scanTime);
    std::string ScanTime();
    void EnableWeekDay(std::uint64_t day, bool enable);
    void EnableMonthDay(std::uint64_t day, bool enable);
    void QueryWeekDays(std::vector<std::int32_t>& days);
    void QueryMonthDays(std::vector<std::int32_t>& days);
    // Every part of the schedule as its own method answers it, in one answer.
    void QuerySchedule(ScannerSchedule& schedule);

    // The rows' conditions (IRpcScannerScheduler.h), against the schedule in force when the request arrives: a
    // longer period, a type that scans less than the full scan and is not the current one, a day switched off.
    bool LengthensPeriod(CorvaneScannerScheduler::Period::Enum period);
    bool ScansLess(CorvaneCommon::ScanType::Enum scanType);
    static bool SwitchesDayOff(std::uint64_t day, bool enable);

  private:
    boost::intrusive_ptr<CorvaneScannerScheduler::IDirector> Scheduler() const;
    // The settings' reads through the scheduler, and their changes, or "feature not available" (39) without it.
    CORVANE_SETTINGS_THROUGH(Scheduler(), "the scan scheduler")

    // One a setting of the table made by the kernel, in row order: each carries its new value on to its callback.
    std::vector<boost::signals2::scoped_connection> settingChanges_;
    boost::signals2::scoped_connection scanTimeChanged_;
    boost::signals2::scoped_connection weekDayEnabled_;
    boost::signals2::scoped_connection monthDayEnabled_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(ScannerScheduler)
