#pragma once

#include "CorvaneParentalControl/IPreset.h"
#include "Store.h"

#include <memory>
#include <mutex>

namespace CorvaneParentalControl {
namespace Detail {

// One preset. Made by IPresets::Create it keeps its name and categories in memory; once added (or when it was found
// in the store) every operation goes to the store.
//
// Threads: the in-memory state is guarded by one mutex; the store guards the rest.
class PresetImpl : public IPreset {
  public:
    PresetImpl(std::shared_ptr<Store> store, std::wstring id, bool stored);

    void UpdateCategories(const std::map<Category::Enum, bool>& categories) override;
    void Name(const std::wstring& name) override;
    std::wstring Name() override;
    void Categories(const CorvaneParentalControl::Categories& categories) override;
    CorvaneParentalControl::Categories Categories() override;
    std::wstring Id() override;
    boost::intrusive_ptr<IExcludeUrls> ExcludeUrls() override;

    // Stores a preset that lives in memory; throws ExceptionHelper::Exception when it was stored already or belongs
    // to another store.
    void AddTo(const std::shared_ptr<Store>& store);

  private:
    const std::shared_ptr<Store> store_;
    const std::wstring id_;
    std::mutex mutex_;
    bool stored_;
    std::wstring name_;
    CorvaneParentalControl::Categories categories_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
