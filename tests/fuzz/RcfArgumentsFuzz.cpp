// The arguments of every method of every interface the service publishes, decoded through the same argument
// types and the same code the servers use, with a call's budget; then encoded again, as a reply would be. The
// first byte picks the interface, the second the method; the rest are the argument bytes.

#include "CorvaneServiceKernel/IRpcApplication.h"
#include "CorvaneServiceKernel/IRpcApplicationUpdater.h"
#include "CorvaneServiceKernel/IRpcAvcEngine.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdater.h"
#include "CorvaneServiceKernel/IRpcDefinitionsUpdaterScheduler.h"
#include "CorvaneServiceKernel/IRpcEmailProtection.h"
#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "CorvaneServiceKernel/IRpcGamingMode.h"
#include "CorvaneServiceKernel/IRpcHalvenet.h"
#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "CorvaneServiceKernel/IRpcIncompatibles.h"
#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "CorvaneServiceKernel/IRpcNotice.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"
#include "CorvaneServiceKernel/IRpcPinCode.h"
#include "CorvaneServiceKernel/IRpcPromo.h"
#include "CorvaneServiceKernel/IRpcQuarantine.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtection.h"
#include "CorvaneServiceKernel/IRpcRealTimeProtectionHistory.h"
#include "CorvaneServiceKernel/IRpcReset.h"
#include "CorvaneServiceKernel/IRpcScanner.h"
#include "CorvaneServiceKernel/IRpcScannerHistory.h"
#include "CorvaneServiceKernel/IRpcScannerScheduler.h"
#include "CorvaneServiceKernel/IRpcTime.h"
#include "CorvaneServiceKernel/IRpcWebProtection.h"
#include "FrameMemory.h"
#include "RCF/Exception.h"
#include "RCF/ServerStub.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace CorvaneServiceKernel;
using Decoder = void (*)(SF::Archive&);

template <class R, class... A>
void DecodeArguments(RCF::Detail::Signature<R, A...>*, SF::Archive& in) {
    std::tuple<std::decay_t<A>...> values;
    RCF::Detail::ReadArguments(in, values, std::index_sequence_for<A...>());
    std::string again;
    SF::Archive out(again);
    std::apply([&out](auto&... value) { ((void)(out & value), ...); }, values);
}

template <class Client, int Id>
void DecodeMethod(SF::Archive& in) {
    DecodeArguments(static_cast<decltype(Client::rcfSignature(RCF::Detail::MethodId<Id>()))>(nullptr), in);
}

template <class Client, int Id>
void AddMethod(std::vector<Decoder>& methods) {
    if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>())) methods.push_back(&DecodeMethod<Client, Id>);
}

template <class Interface, std::size_t... Id>
std::vector<Decoder> MethodsOf(std::index_sequence<Id...>) {
    std::vector<Decoder> methods;
    (AddMethod<RcfClient<Interface>, static_cast<int>(Id)>(methods), ...);
    return methods;
}

template <class... Interface>
std::vector<std::vector<Decoder>> Interfaces() {
    return {MethodsOf<Interface>(std::make_index_sequence<RCF::Detail::MaxMethodId + 1>())...};
}

const std::vector<std::vector<Decoder>>& All() {
    static const std::vector<std::vector<Decoder>> all =
        Interfaces<IRpcApplication, IRpcApplicationUpdater, IRpcAvcEngine, IRpcDefinitionsUpdater,
                   IRpcDefinitionsUpdaterScheduler, IRpcEmailProtection, IRpcFeedback, IRpcGamingMode, IRpcHalvenet,
                   IRpcIgnoreList, IRpcIncompatibles, IRpcNetworkProtection, IRpcNotice, IRpcNotificationCenter,
                   IRpcPinCode, IRpcPromo, IRpcQuarantine, IRpcRealTimeProtection, IRpcRealTimeProtectionHistory,
                   IRpcReset, IRpcScanner, IRpcScannerHistory, IRpcScannerScheduler, IRpcTime, IRpcWebProtection>();
    return all;
}

RCF::Detail::FrameMemory& Memory() {
    static RCF::Detail::FrameMemory* memory = [] {
        auto* made = new RCF::Detail::FrameMemory(0);
        made->SetLimits(64 * 1024 * 1024, 256 * 1024 * 1024);
        return made;
    }();
    return *memory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::vector<Decoder>& methods = All()[data[0] % All().size()];
    if (methods.empty()) return 0;
    const Decoder decode = methods[data[1] % methods.size()];
    {
        auto account = Memory().OpenAccount(1000);
        RCF::Detail::CallMemory budget(account.get());
        SF::Archive in(reinterpret_cast<const char*>(data) + 2, size - 2);
        in.SetBudget(&budget);
        try {
            decode(in);
        } catch (const RCF::Exception&) {
            // A decoding failure or a refusal of the budget: what the server answers with an error.
        }
    }
    if (Memory().Held(1000) != 0) std::abort();
    return 0;
}
