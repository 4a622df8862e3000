#pragma once

#include "PlatformHelpers/CorvaneCommon/SettingsTable.h"
#include "RCF/ClientStub.h"
#include "Rpc/ProtectedChange.h"

#include <boost/signals2/connection.hpp>

#include <string_view>
#include <vector>

namespace CorvaneServiceKernel {
namespace Detail {

// Relays each setting of a module's table (`Rows`) from the module's signal of its row, which carries the new value
// (the signal object's <Announce>), to the row's callback (<Announce> of the server object's callback interface), as
// the callback's row says who receives it; a row whose Kernel is Own has the server object's own relay, and an
// Unannounced row none. The connections replace those `connections` held, in row order.
template <class Rows, class Object, class Signals>
void RelaySettingChanges(Object& object, Signals& signals,
                         std::vector<boost::signals2::scoped_connection>& connections) {
    connections.clear();
    CorvaneCommon::Settings::ForEach(Rows(), [&](auto row) {
        using Row = decltype(row);
        // A setting of another shape on the wire has the server object's own relay.
        if constexpr (std::string_view(Row::kernelText) != "Own" && std::string_view(Row::announce) != "Unannounced")
            connections.emplace_back(Row::Listen(
                signals, Relay(object, [](Object& self, const typename Row::Value& value) {
                    self.template Emit<typename Row::template AnnounceOf<typename Object::Signal>>(
                        [&value](typename Object::SignalClient& client) { Row::Tell(client, RCF::Oneway, value); });
                })));
    });
}

}  // namespace Detail
}  // namespace CorvaneServiceKernel
