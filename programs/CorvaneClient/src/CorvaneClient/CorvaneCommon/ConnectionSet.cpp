#include "CorvaneClient/CorvaneCommon/ConnectionSet.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace CorvaneCommon {

std::vector<std::string> FirstMovedLast(std::vector<std::string> order) {
    if (!order.empty()) std::rotate(order.begin(), order.begin() + 1, order.end());
    return order;
}

ConnectionSet::ConnectionSet(std::vector<ConnectionEntry> entries, std::vector<std::string> connectOrder,
                             std::vector<std::string> disconnectOrder)
    : entries_(std::move(entries)),
      connectOrder_(std::move(connectOrder)),
      disconnectOrder_(std::move(disconnectOrder)) {
    for (const ConnectionEntry& entry : entries_) creationOrder_.push_back(entry.interfaceName);
    connectPositions_ = Positions(connectOrder_);
    disconnectPositions_ = Positions(disconnectOrder_);
}

std::vector<std::size_t> ConnectionSet::Positions(const std::vector<std::string>& names) const {
    std::vector<std::size_t> positions;
    for (const std::string& name : names) {
        std::size_t position = 0;
        while (position < creationOrder_.size() && creationOrder_[position] != name) ++position;
        if (position == creationOrder_.size()) throw std::logic_error("no connection of the set is " + name);
        positions.push_back(position);
    }
    return positions;
}

void ConnectionSet::Create() const {
    for (const ConnectionEntry& entry : entries_) entry.create();
}

void ConnectionSet::Connect() const {
    for (std::size_t position : connectPositions_) {
        if (connectObserver_) connectObserver_(entries_[position].interfaceName);
        entries_[position].connect();
    }
}

void ConnectionSet::Disconnect() const {
    for (std::size_t position : disconnectPositions_) {
        if (disconnectObserver_) disconnectObserver_(entries_[position].interfaceName);
        entries_[position].disconnect();
    }
}

void ConnectionSet::RenewForTesting() const {
    for (std::size_t position : disconnectPositions_) entries_[position].renewForTesting();
}

std::size_t ConnectionSet::ConnectedCount() const {
    std::size_t count = 0;
    for (const ConnectionEntry& entry : entries_) count += entry.connected() ? 1 : 0;
    return count;
}

std::vector<const void*> ConnectionSet::CallBacks() const {
    std::vector<const void*> callBacks;
    for (const ConnectionEntry& entry : entries_) callBacks.push_back(entry.callBack());
    return callBacks;
}

}  // namespace CorvaneCommon
