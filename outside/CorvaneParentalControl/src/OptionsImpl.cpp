/*
 * Passes reads and changes of the current preset straight to the shared store and keeps no copy
 * itself.
 */
#include "OptionsImpl.h"

namespace CorvaneParentalControl {
namespace Detail {

OptionsImpl::OptionsImpl(std::shared_ptr<Store> store) : store_(std::move(store)) {}

std::wstring OptionsImpl::CurrentPreset() { return store_->CurrentPreset(); }

void OptionsImpl::CurrentPreset(const std::wstring& id) { store_->CurrentPreset(id); }

}  // namespace Detail
}  // namespace CorvaneParentalControl
