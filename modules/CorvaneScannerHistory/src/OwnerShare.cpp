/*
 * Sets an owner's limits in Of, then compares held totals with them: WantsRoom before a scan,
 * RoomLeft for what still fits.
 */
#include "OwnerShare.h"

#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "PlatformHelpers/CorvaneCommon/ProductFolder.h"
#include "PlatformHelpers/CorvaneCommon/UserStores.h"

#include <algorithm>

namespace CorvaneScannerHistory {
namespace Detail {

OwnerShare OwnerShare::Of(std::uint32_t owner) {
    OwnerShare share;
    // Only the byte limit depends on the owner, and the minimum can lower it but never raise it.
    if (!CorvaneCommon::OwnerMayUseDataFolderReserve(owner))
        share.bytes = std::min(share.bytes, CorvaneCommon::UserBytesOn(CorvaneCommon::UserStore::ScanHistory,
                                                                       CorvaneCommon::DataFolder()));
    return share;
}

bool OwnerShare::WantsRoom(std::uint64_t heldReports, std::uint64_t heldDetections, std::uint64_t heldBytes) const {
    // With a limit of 5 detections the threshold is 5 - 2 = 3: holding 3 still leaves 2, holding 4
    // wants room.
    return heldReports >= reports || heldDetections > detections - detections / 2 || heldBytes > bytes - bytes / 2;
}

IReports::Room OwnerShare::RoomLeft(std::uint64_t heldReports, std::uint64_t heldDetections,
                                    std::uint64_t heldBytes) const {
    IReports::Room room;
    room.report = heldReports < reports;
    // Holdings may exceed the limit, and the unsigned subtraction would then wrap to a huge room,
    // so the result stops at 0.
    room.detections = heldDetections < detections ? detections - heldDetections : 0;
    room.bytes = heldBytes < bytes ? bytes - heldBytes : 0;
    return room;
}

}  // namespace Detail
}  // namespace CorvaneScannerHistory
