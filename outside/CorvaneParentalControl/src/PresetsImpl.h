/*
 * Declares the preset collection, which holds no state but the shared store, so that its handles
 * and other users of that store see the same presets.
 */
#pragma once

#include "CorvaneParentalControl/IPresets.h"
#include "Store.h"

#include <memory>

namespace CorvaneParentalControl {
namespace Detail {

// The preset set, over the store; safe from any thread.
class PresetsImpl : public IPresets {
  public:
    explicit PresetsImpl(std::shared_ptr<Store> store);

    void Query(std::vector<boost::intrusive_ptr<IPreset>>& presets) override;
    boost::intrusive_ptr<IPreset> Find(const std::wstring& id) override;
    bool IsDefault(const std::wstring& id) override;
    boost::intrusive_ptr<IPreset> Create() override;
    void Add(const boost::intrusive_ptr<IPreset>& preset) override;
    // An unknown id is ignored without a signal; the id of a default preset throws.
    void Remove(const std::wstring& id) override;

  private:
    const std::shared_ptr<Store> store_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
