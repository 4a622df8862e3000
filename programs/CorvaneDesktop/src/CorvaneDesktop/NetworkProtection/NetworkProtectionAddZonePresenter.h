#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/NetworkProtection/INetworkProtectionAddZone.h"

namespace CorvaneDesktop {
namespace Presenter {

// The add-zone light box's own presenter keeps the page alive with it; the adapter settings presenter fills,
// opens, reads and closes the box.
class NetworkProtectionAddZone
    : public MarkupFrame::Presenter<NetworkProtectionAddZone, View::INetworkProtectionAddZone> {};

}  // namespace Presenter
}  // namespace CorvaneDesktop
