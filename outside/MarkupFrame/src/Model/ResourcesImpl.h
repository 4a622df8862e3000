#pragma once

#include "MarkupFrame/IResources.h"

#include <mutex>
#include <utility>

namespace MarkupFrame {
namespace Detail {

// mutex_ guards the storage: a program hands it over on its main thread, pages read it on the loop's.
class ResourcesImpl : public IResources {
  public:
    void SetStorage(boost::intrusive_ptr<StorageCommon::IStorage> storage) override {
        boost::intrusive_ptr<StorageCommon::IStorage> previous;
        std::lock_guard<std::mutex> lock(mutex_);
        previous.swap(storage_);
        storage_ = std::move(storage);
    }
    boost::intrusive_ptr<StorageCommon::IStorage> GetStorage() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return storage_;
    }

  private:
    std::mutex mutex_;
    boost::intrusive_ptr<StorageCommon::IStorage> storage_;
};

}  // namespace Detail
}  // namespace MarkupFrame
