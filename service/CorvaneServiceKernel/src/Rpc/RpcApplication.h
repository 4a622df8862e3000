#pragma once

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcApplicationImplData>;

// The server object of IRpcApplication: the programs of the users' sessions as a whole. Requests between programs
// (a page, a light-box, the desktop window) go on unchanged to every recorded program, the caller included; the
// interface language and the stop of the service go behind the PIN lock. Going away, it tells every connected
// program that the service closes (`Close`), over the callback connections that its server leaves open when it
// stops.
//
// Who may stop the service: StopService is for administrators (then still behind the PIN lock),
// StopServiceWithoutPin only for root and the service's own user; anyone else is refused before anything is
// queued.
//
// Threads: the methods run on the interface server's threads, the queued changes on the PIN lock's action worker.
// The stop signal is raised on either; its slot only tells the service's main thread to stop.
class RpcApplication final : public Detail::SignalsEmiterImpl<RpcApplicationImplData>,
                             public RpcApplicationImplData,
                             public boost::enable_shared_from_this<RpcApplication> {
  public:
    typedef boost::signals2::signal<void()> StopServiceSignal;

    RpcApplication();
    ~RpcApplication();

    // Connects the slot that stops the service (the kernel's stop signal) and returns the connection.
    boost::signals2::connection OnStopService(const StopServiceSignal::slot_type& slot);

    void Start();
    void ShowPage(Page::Enum page);
    void ShowLightbox(Lightbox::Enum lightbox, bool show);
    void Restore(const std::wstring& key);
    void SetLocale(std::uint64_t localeId);
    void StopService();
    void StopServiceWithoutPin();
    bool CallerIsAdministrator();

    // The lines a language change writes behind the PIN lock (its row's PinLockLogged).
    static Detail::ProtectedChangeLog LocaleLog(std::uint64_t localeId);
    // The stop's request writes its own line ("stop service") as it is asked for, and no request or execute line.
    static Detail::ProtectedChangeLog StopServiceLog();

  private:
    StopServiceSignal stopService_;
};

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Application)
