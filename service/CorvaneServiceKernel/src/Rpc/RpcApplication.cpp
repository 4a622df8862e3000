#include "Rpc/RpcApplication.h"

#include "Logger/Log.h"
#include "Modules.h"
#include "PlatformHelpers/CorvaneCommon/LocalizationOptions.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ProtectedChange.h"

#include <unistd.h>

#include <string>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcApplicationImplData>;

namespace {

typedef RcfClient<IRpcApplicationSignal> Client;

const wchar_t* const Component = L"CorvaneServiceKernel";

}  // namespace

RpcApplication::RpcApplication() = default;

RpcApplication::~RpcApplication() {
    try {
        Emit<IRpcApplicationSignal::Method::Close>([](Client& client) { client.Close(RCF::Oneway); });
    } catch (...) {
        // Going away must not fail; a program that missed Close finds its connection closed.
    }
}

boost::signals2::connection RpcApplication::OnStopService(const StopServiceSignal::slot_type& slot) {
    return stopService_.connect(slot);
}

void RpcApplication::Start() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::RpcApplication::Start", Logger::LevelInfo,
                         L"Client Application started");
}

// A page, a dialog or a window brought up on a desktop is the asking user's: the tray and a second desktop of that
// user ask for it, and no other user may make programs of someone else's session show or come forward.
void RpcApplication::ShowPage(Page::Enum page) {
    Emit<Signal::Method::ShowPageRequest>(CorvaneCommon::Recipients::User(Detail::RequesterUid()),
                                          [page](Client& client) { client.ShowPageRequest(RCF::Oneway, page); });
}

void RpcApplication::ShowLightbox(Lightbox::Enum lightbox, bool show) {
    Emit<Signal::Method::ShowLightboxRequest>(
        CorvaneCommon::Recipients::User(Detail::RequesterUid()),
        [lightbox, show](Client& client) { client.ShowLightboxRequest(RCF::Oneway, lightbox, show); });
}

void RpcApplication::Restore(const std::wstring& key) {
    Emit<Signal::Method::Restore>(CorvaneCommon::Recipients::User(Detail::RequesterUid()),
                                  [&key](Client& client) { client.Restore(RCF::Oneway, key); });
}

Detail::ProtectedChangeLog RpcApplication::LocaleLog(std::uint64_t localeId) {
    // A language change without a PIN lock is dropped without a word, as the desktop expects.
    return Detail::ProtectedChangeLog::Lines(L". locale_id = " + std::to_wstring(localeId)).SilentWhenDropped();
}

void RpcApplication::SetLocale(std::uint64_t localeId) {
    // The programs hear of the new language after the save was tried, so one that reads the file on the callback
    // finds the new value whenever it could be written.
    CorvaneCommon::LocalizationOptions::SaveLocale(localeId);
    Emit<IRpcApplicationSignal::Method::RequestLocaleChange>(
        [localeId](Client& client) { client.RequestLocaleChange(RCF::Oneway, localeId); });
}

Detail::ProtectedChangeLog RpcApplication::StopServiceLog() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::RpcApplication::StopService", Logger::LevelInfo,
                         L"stop service");
    return Detail::ProtectedChangeLog::NoLines();
}

void RpcApplication::StopService() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::RpcApplication::StopService", Logger::LevelInfo,
                         L"requesting service stop");
    stopService_();
}

// No program of the suite calls it: it is the service's own accounts' way around the PIN lock.
void RpcApplication::StopServiceWithoutPin() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::RpcApplication::StopServiceWithoutPin", Logger::LevelInfo,
                         L"requesting service stop without pin");
    stopService_();
}

}  // namespace CorvaneServiceKernel

namespace CorvaneServiceKernel {

bool RpcApplication::CallerIsAdministrator() { return Detail::IsAdministrator(Detail::CurrentCaller()); }

}  // namespace CorvaneServiceKernel
