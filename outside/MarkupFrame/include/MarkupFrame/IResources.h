#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "StorageCommon/IStorage.h"

#include <boost/intrusive_ptr.hpp>

namespace MarkupFrame {

// Where page files come from: the skin storage a program hands over. Pages read it when their load runs.
class CORVANE_VISIBLE IResources : public DllHelper::IDllObject {
  public:
    // The skin storage, or empty to let go of it (a program does so before the storage library is unloaded).
    virtual void SetStorage(boost::intrusive_ptr<StorageCommon::IStorage> storage) = 0;
    virtual boost::intrusive_ptr<StorageCommon::IStorage> GetStorage() = 0;
};

}  // namespace MarkupFrame
