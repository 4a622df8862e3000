#pragma once

#include "CorvaneServiceKernel/IRpcNotice.h"
#include "Rpc/MethodGuard.h"
#include "Rpc/RpcImplData.h"
#include "Rpc/SignalsEmiter.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/connection.hpp>

#include <string>

namespace CorvaneServiceKernel {

extern template class Detail::SignalsEmiterImpl<RpcNoticeImplData>;

// The server object of IRpcNotice: forwards every call to the notice module and sends its three events to every
// recorded program. The notice's identifier stays in the module.
//
// Threads: the methods run on the interface server's threads, several at once, and take no lock of their own (the
// module guards its state); the relays run on the module's check worker and re-check thread.
class RpcNotice final : public Detail::SignalsEmiterImpl<RpcNoticeImplData>,
                        public RpcNoticeImplData,
                        public boost::enable_shared_from_this<RpcNotice> {
  public:
    RpcNotice();
    ~RpcNotice();

    // Connects the module's signals to the callbacks, replacing earlier connections; nothing without the module.
    void AttachSignals();

    void CheckForNotice(const std::string& locale);
    bool CurrentNotice(Notice& notice);
    void SetCurrentNoticeDismissed();
    bool GetCurrentNoticeDismissed();
    void SetCurrentNoticeShowed();
    bool GetCurrentNoticeShowed();

  private:
    boost::signals2::scoped_connection noticeAvailable_;
    boost::signals2::scoped_connection noNoticeAvailable_;
    boost::signals2::scoped_connection checkForNoticeByScheduler_;
};

// The locale text a program sends for a check, as it may go to the web service: over 64 bytes, or with a byte
// below 0x20, it becomes the empty text (logged at 3000 with its length only). Shared with the promotion interface.
std::string CheckedLocale(const std::string& locale, const wchar_t* function);

}  // namespace CorvaneServiceKernel

CORVANE_METHOD_GUARD_RULES(Notice)
