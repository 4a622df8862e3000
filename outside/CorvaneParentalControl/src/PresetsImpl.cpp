/*
 * Hands out presets as handles that share one store. Query and Find wrap ids the store already
 * holds, passing true for stored, while Create makes a preset under a fresh random id that the
 * store learns of only through Add.
 */
#include "PresetsImpl.h"

#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "PresetImpl.h"
#include "StringHelper/StringHelper.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace CorvaneParentalControl {
namespace Detail {

PresetsImpl::PresetsImpl(std::shared_ptr<Store> store) : store_(std::move(store)) {}

void PresetsImpl::Query(std::vector<boost::intrusive_ptr<IPreset>>& presets) {
    // Appends in the store's order and keeps what the vector already holds. The ids are a
    // snapshot: another thread may remove a preset before its handle is used.
    for (const std::wstring& id : store_->PresetIds())
        presets.push_back(DllHelper::Create<PresetImpl>(store_, id, true));
}

boost::intrusive_ptr<IPreset> PresetsImpl::Find(const std::wstring& id) {
    if (!store_->Exists(id)) return nullptr;
    return DllHelper::Create<PresetImpl>(store_, id, true);
}

bool PresetsImpl::IsDefault(const std::wstring& id) { return Store::IsDefault(id); }

boost::intrusive_ptr<IPreset> PresetsImpl::Create() {
    // Same form as the default presets' ids: lower-case, 36 characters, no braces.
    const std::wstring id = StringHelper::ToWide(boost::uuids::to_string(boost::uuids::random_generator()()));
    return DllHelper::Create<PresetImpl>(store_, id, false);
}

void PresetsImpl::Add(const boost::intrusive_ptr<IPreset>& preset) {
    // AddTo is not part of the interface, hence the cast. A null pointer and another
    // implementation of IPreset both give null here and are refused.
    auto* const own = dynamic_cast<PresetImpl*>(preset.get());
    if (!own) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Not a preset of this module"));
    own->AddTo(store_);
}

void PresetsImpl::Remove(const std::wstring& id) { store_->RemovePreset(id); }

}  // namespace Detail
}  // namespace CorvaneParentalControl
