#pragma once

#include "CorvaneScannerHistory/IReports.h"

#include <cstdint>

namespace CorvaneScannerHistory {
namespace Detail {

// What one owner may hold in the history (IReports::ReportsPerOwner, DetectionsPerOwner, and the bytes the table of
// what each user may make the service keep gives that owner on this data disk), and the room a scan of theirs is
// made before it starts: a report, and half of the detections' count and bytes, so that a user whose share is nearly
// spent never meets a scan that ends at its first detection while finished reports could make way.
struct OwnerShare {
    std::uint64_t reports = IReports::ReportsPerOwner;
    std::uint64_t detections = IReports::DetectionsPerOwner;
    std::uint64_t bytes = IReports::DetectionBytesPerOwner;

    // The owner's share: an owner who may not use the data folder's reserve keeps no more bytes than the user's part
    // of the data disk leaves this store (CorvaneCommon::UserBytesOn).
    static OwnerShare Of(std::uint32_t owner);

    // Whether an owner who holds these must let an old report go before a scan of theirs.
    bool WantsRoom(std::uint64_t heldReports, std::uint64_t heldDetections, std::uint64_t heldBytes) const;
    // What such an owner may still add.
    IReports::Room RoomLeft(std::uint64_t heldReports, std::uint64_t heldDetections, std::uint64_t heldBytes) const;
};

}  // namespace Detail
}  // namespace CorvaneScannerHistory
