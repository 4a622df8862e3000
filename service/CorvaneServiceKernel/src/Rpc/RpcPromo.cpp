/*
 * Passes promotion requests from programs to the promotion module and the module's events back to
 * them. Each call looks the module up again through modules, so only the signal connections are
 * kept here. Events flow once AttachSignals has run: a raised signal goes through a relay into
 * Emit, whose lambda makes the one-way call on a client.
 */
#include "Rpc/RpcPromo.h"

#include "Modules.h"
#include "ProductEdition.h"
#include "Rpc/AnnouncedItem.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/RpcNotice.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcPromoImplData>;

RpcPromo::RpcPromo() = default;

RpcPromo::~RpcPromo() = default;

void RpcPromo::AttachSignals() {
    const boost::intrusive_ptr<CorvanePromo::IDirector> director = modules ? modules->Promo() : nullptr;
    const boost::intrusive_ptr<CorvanePromo::ISignals> signals = director ? director->Signals() : nullptr;
    // A missing module set, director or signals object all end here as null, leaving existing
    // connections untouched.
    if (!signals) return;
    // Assigning to a scoped_connection drops the connection it held, so attaching again does not
    // deliver an event twice.
    promoAvailable_ = signals->PromoAvailable(
        Detail::Relay(*this, [](RpcPromo& self, const boost::intrusive_ptr<CorvanePromo::IPromo>& promo) {
            // Built once per event and borrowed by reference below, so the sends must finish
            // before this handler returns.
            const Promo record = Detail::ItemRecord<Promo>(*promo);
            self.Emit<IRpcPromoSignal::Method::PromoAvailable>(
                [&record](RcfClient<IRpcPromoSignal>& client) { client.PromoAvailable(RCF::Oneway, record); });
        }));
    noPromoAvailable_ = signals->NoPromoAvailable(Detail::Relay(*this, [](RpcPromo& self) {
        self.Emit<IRpcPromoSignal::Method::NoPromoAvailable>(
            [](RcfClient<IRpcPromoSignal>& client) { client.NoPromoAvailable(RCF::Oneway); });
    }));
    checkForPromoByScheduler_ = signals->CheckForPromoByScheduler(Detail::Relay(*this, [](RpcPromo& self) {
        self.Emit<IRpcPromoSignal::Method::CheckForPromoByScheduler>(
            [](RcfClient<IRpcPromoSignal>& client) { client.CheckForPromoByScheduler(RCF::Oneway); });
    }));
}

void RpcPromo::CheckForPromo(const std::string& locale) {
    // Without the module the request is dropped silently, and the locale is not checked either.
    if (const auto director = modules ? modules->Promo() : nullptr)
        director->CheckForPromo(ProductEdition(), CheckedLocale(locale, L"RpcPromo::CheckForPromo"));
}

bool RpcPromo::CurrentPromo(Promo& promo) {
    return Detail::CurrentItemRecord(modules ? modules->Promo() : nullptr, &CorvanePromo::IDirector::CurrentPromo,
                                     promo);
}

void RpcPromo::SetCurrentPromoDismissed() {
    Detail::Required(modules ? modules->Promo() : nullptr, "the offer service")->SetCurrentPromoDismissed();
}

bool RpcPromo::GetCurrentPromoDismissed() {
    const auto director = modules ? modules->Promo() : nullptr;
    // False can mean "not dismissed" or "no module"; the caller cannot tell which.
    return director && director->GetCurrentPromoDismissed();
}

void RpcPromo::SetCurrentPromoShowed() {
    Detail::Required(modules ? modules->Promo() : nullptr, "the offer service")->SetCurrentPromoShowed();
}

bool RpcPromo::GetCurrentPromoShowed() {
    const auto director = modules ? modules->Promo() : nullptr;
    return director && director->GetCurrentPromoShowed();
}

}  // namespace CorvaneServiceKernel
