#include "Rpc/RpcNotice.h"

#include "Logger/Log.h"
#include "Modules.h"
#include "ProductEdition.h"
#include "Rpc/AnnouncedItem.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"

#include <algorithm>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcNoticeImplData>;

std::string CheckedLocale(const std::string& locale, const wchar_t* function) {
    const bool control =
        std::any_of(locale.begin(), locale.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (locale.size() <= 64 && !control) return locale;
    CORVANE_LOG(L"CorvaneServiceKernel", Logger::LevelWarning,
                function << L": the locale text was refused. length=" << locale.size());
    return std::string();
}

RpcNotice::RpcNotice() = default;

RpcNotice::~RpcNotice() = default;

void RpcNotice::AttachSignals() {
    const boost::intrusive_ptr<CorvaneNotice::IDirector> director = modules ? modules->Notice() : nullptr;
    if (!director) return;
    const boost::intrusive_ptr<CorvaneNotice::ISignals> signals = director->Signals();
    if (!signals) return;
    noticeAvailable_ = signals->NoticeAvailable(
        Detail::Relay(*this, [](RpcNotice& self, const boost::intrusive_ptr<CorvaneNotice::INotice>& notice) {
            const Notice record = Detail::ItemRecord<Notice>(*notice);
            self.Emit<IRpcNoticeSignal::Method::NoticeAvailable>(
                [&record](RcfClient<IRpcNoticeSignal>& client) { client.NoticeAvailable(RCF::Oneway, record); });
        }));
    noNoticeAvailable_ = signals->NoNoticeAvailable(Detail::Relay(*this, [](RpcNotice& self) {
        self.Emit<IRpcNoticeSignal::Method::NoNoticeAvailable>(
            [](RcfClient<IRpcNoticeSignal>& client) { client.NoNoticeAvailable(RCF::Oneway); });
    }));
    checkForNoticeByScheduler_ = signals->CheckForNoticeByScheduler(Detail::Relay(*this, [](RpcNotice& self) {
        self.Emit<IRpcNoticeSignal::Method::CheckForNoticeByScheduler>(
            [](RcfClient<IRpcNoticeSignal>& client) { client.CheckForNoticeByScheduler(RCF::Oneway); });
    }));
}

void RpcNotice::CheckForNotice(const std::string& locale) {
    const auto director = modules ? modules->Notice() : nullptr;
    if (director) director->CheckForNotice(ProductEdition(), CheckedLocale(locale, L"RpcNotice::CheckForNotice"));
}

bool RpcNotice::CurrentNotice(Notice& notice) {
    return Detail::CurrentItemRecord(modules ? modules->Notice() : nullptr, &CorvaneNotice::IDirector::CurrentNotice,
                                     notice);
}

void RpcNotice::SetCurrentNoticeDismissed() {
    Detail::Required(modules ? modules->Notice() : nullptr, "the notice service")->SetCurrentNoticeDismissed();
}

bool RpcNotice::GetCurrentNoticeDismissed() {
    const auto director = modules ? modules->Notice() : nullptr;
    return director && director->GetCurrentNoticeDismissed();
}

void RpcNotice::SetCurrentNoticeShowed() {
    Detail::Required(modules ? modules->Notice() : nullptr, "the notice service")->SetCurrentNoticeShowed();
}

bool RpcNotice::GetCurrentNoticeShowed() {
    const auto director = modules ? modules->Notice() : nullptr;
    return director && director->GetCurrentNoticeShowed();
}

}  // namespace CorvaneServiceKernel
