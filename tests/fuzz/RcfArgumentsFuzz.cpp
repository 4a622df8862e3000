// The arguments of every method of every interface the service publishes (every row of the kernel's interface
// table), decoded through the same argument types and the same code the servers use, with a call's budget; then
// encoded again, as a reply would be. The first byte picks the interface by its place in name order, the second
// the method; the rest are the argument bytes.

#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"
#include "FrameMemory.h"
#include "RCF/Exception.h"
#include "RCF/ServerStub.h"

#include <algorithm>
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

struct Interface {
    std::string name;
    std::vector<Decoder> methods;
};

template <class I, std::size_t... Id>
Interface Describe(std::index_sequence<Id...>) {
    Interface described{I::getInterfaceName(), {}};
    (AddMethod<RcfClient<I>, static_cast<int>(Id)>(described.methods), ...);
    return described;
}

// In name order rather than table order: the corpus names an interface by its place, and a new row then moves only
// the interfaces whose names come after its own.
const std::vector<Interface>& All() {
    static const std::vector<Interface> all = [] {
#define CORVANE_FUZZ_INTERFACE(Name, member, attach, creator) \
    Describe<IRpc##Name>(std::make_index_sequence<RCF::Detail::MaxMethodId + 1>()),
        std::vector<Interface> interfaces = {CORVANE_REMOTE_INTERFACES(CORVANE_FUZZ_INTERFACE)};
#undef CORVANE_FUZZ_INTERFACE
        std::sort(interfaces.begin(), interfaces.end(),
                  [](const Interface& a, const Interface& b) { return a.name < b.name; });
        return interfaces;
    }();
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
    const std::vector<Decoder>& methods = All()[data[0] % All().size()].methods;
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
