#pragma once

#include "CorvaneParentalControl/IExcludeUrls.h"
#include "Store.h"

#include <memory>

namespace CorvaneParentalControl {
namespace Detail {

// One stored preset's exclusions; a view on the store, safe from any thread.
class ExcludeUrlsImpl : public IExcludeUrls {
  public:
    ExcludeUrlsImpl(std::shared_ptr<Store> store, std::wstring presetId);

    std::uint64_t Count() override;
    void Query(std::uint64_t offset, std::uint64_t count, std::vector<ExcludeUrl>& urls) override;
    void Add(const std::vector<std::wstring>& urls) override;
    void Delete(const std::vector<std::uint64_t>& ids) override;
    bool Exists(const std::wstring& url) override;
    void Clear() override;

  private:
    const std::shared_ptr<Store> store_;
    const std::wstring presetId_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
