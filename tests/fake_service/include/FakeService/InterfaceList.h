#pragma once

#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"

#include <cstddef>
#include <type_traits>

// The kernel's interface table as a list of types, for the fake and for the tests that cover every interface: a
// new row is served and covered without a list of its own to extend.
namespace FakeService {

template <class... T>
struct TypeList {};

namespace Detail {

template <class First, class... Rest>
struct WithoutFirst {
    using Type = TypeList<Rest...>;
};

template <std::size_t Part, std::size_t Parts, std::size_t Index, class Kept, class... Rest>
struct Pick;
template <std::size_t Part, std::size_t Parts, std::size_t Index, class... Kept>
struct Pick<Part, Parts, Index, TypeList<Kept...>> {
    using Type = TypeList<Kept...>;
};
template <std::size_t Part, std::size_t Parts, std::size_t Index, class... Kept, class First, class... Rest>
struct Pick<Part, Parts, Index, TypeList<Kept...>, First, Rest...>
    : Pick<Part, Parts, Index + 1,
           std::conditional_t<Index % Parts == Part, TypeList<Kept..., First>, TypeList<Kept...>>, Rest...> {};

}  // namespace Detail

// `Rpc<Name>Data` of every row of the interface table, in table order. The rows expand to a list that begins with a
// comma, behind a placeholder that is dropped again.
#define CORVANE_FAKE_SERVICE_INTERFACE_DATA(Name, member, attach, creator) , ::CorvaneServiceKernel::Rpc##Name##Data
using InterfaceData = Detail::WithoutFirst<void CORVANE_REMOTE_INTERFACES(CORVANE_FAKE_SERVICE_INTERFACE_DATA)>::Type;
#undef CORVANE_FAKE_SERVICE_INTERFACE_DATA

// `List<Each<T>...>` for the types T of a TypeList (`Apply<::testing::Types, Row, InterfaceData>`).
template <template <class...> class List, template <class> class Each, class Types>
struct Apply;
template <template <class...> class List, template <class> class Each, class... T>
struct Apply<List, Each, TypeList<T...>> {
    using Type = List<Each<T>...>;
};

// Every `Parts`-th type of a TypeList from the `Part`-th on (counting from 0): a share of the interfaces for one of
// the files a test over every interface is spread over, each new row going to the next share in turn.
template <std::size_t Part, std::size_t Parts, class Types>
struct PartOf;
template <std::size_t Part, std::size_t Parts, class... T>
struct PartOf<Part, Parts, TypeList<T...>> : Detail::Pick<Part, Parts, 0, TypeList<>, T...> {};

}  // namespace FakeService
