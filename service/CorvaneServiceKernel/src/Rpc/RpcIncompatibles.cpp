#include "Rpc/RpcIncompatibles.h"

#include "Modules.h"

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcIncompatiblesImplData>;

RpcIncompatibles::RpcIncompatibles() = default;

RpcIncompatibles::~RpcIncompatibles() = default;

void RpcIncompatibles::GetIncompatibles(std::vector<Incompatible>& incompatibles) {
    const boost::intrusive_ptr<CorvaneIncompatibles::IDirector> director = modules ? modules->Incompatibles() : nullptr;
    if (!director) return;
    const std::uint64_t count = director->Count();
    for (std::uint64_t index = 0; index < count; ++index) {
        const boost::intrusive_ptr<CorvaneIncompatibles::IIncompatible> product = director->Item(index);
        if (!product) continue;
        Incompatible record;
        record.Vendor = product->Text1();
        record.Product = product->Text2();
        record.Extra = product->Text3();
        record.Code = product->Number();
        incompatibles.push_back(std::move(record));
    }
}

}  // namespace CorvaneServiceKernel
