#pragma once

#include "CorvaneClient/MarkupFrame/ClientFactory.h"
#include "SingletonHelper/Registry.h"

namespace MarkupFrame {

// The process's page registry, a process singleton. The first page registration makes it (during static
// initialisation), so it is the first singleton registered and the last shut down: when it goes every other
// singleton is gone, and the page library is unloaded last.
class MarkupFrameFactory : public Detail::ClientFactory<ClientFactoryTag>,
                           public SingletonHelper::RegistryItem<MarkupFrameFactory> {
  public:
    // Lets go of the skin storage before the storage library may be unloaded.
    void Shutdown() override { SetStorage(nullptr); }
};

}  // namespace MarkupFrame
