/*
 * A preset is in one of two states: until it is added, its name and categories live in the object
 * under the mutex; afterwards reads and changes go to the store by id. AddTo makes the switch and
 * nothing here switches back, so a method that finds the preset stored can release the mutex
 * before it calls the store.
 */
#include "PresetImpl.h"

#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "ExcludeUrlsImpl.h"

namespace CorvaneParentalControl {
namespace Detail {

PresetImpl::PresetImpl(std::shared_ptr<Store> store, std::wstring id, bool stored)
    : store_(std::move(store)), id_(std::move(id)), stored_(stored) {}

void PresetImpl::UpdateCategories(const std::map<Category::Enum, bool>& categories) {
    // All categories are checked before the first is applied, so {5: true, 100: true} throws with
    // category 5 unchanged.
    for (const auto& [category, value] : categories)
        if (category < 0 || category >= static_cast<std::int32_t>(categories_.size()))
            BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parental control category " +
                                                             std::to_string(static_cast<std::int32_t>(category))));
    // Works on whichever set it is handed, so the same change serves the draft and the stored
    // preset and leaves unlisted categories alone.
    const auto apply = [&categories](CorvaneParentalControl::Categories& set) {
        for (const auto& [category, value] : categories) set.set(static_cast<std::size_t>(category), value);
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stored_) {
            apply(categories_);
            return;
        }
    }
    store_->ChangeCategories(id_, apply);
}

void PresetImpl::Name(const std::wstring& name) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stored_) {
            name_ = name;
            return;
        }
    }
    store_->Name(id_, name);
}

std::wstring PresetImpl::Name() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stored_) return name_;
    }
    return store_->Name(id_);
}

void PresetImpl::Categories(const CorvaneParentalControl::Categories& categories) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stored_) {
            categories_ = categories;
            return;
        }
    }
    store_->ChangeCategories(id_, [&categories](CorvaneParentalControl::Categories& set) { set = categories; });
}

CorvaneParentalControl::Categories PresetImpl::Categories() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stored_) return categories_;
    }
    return store_->CategoriesOf(id_);
}

std::wstring PresetImpl::Id() { return id_; }

boost::intrusive_ptr<IExcludeUrls> PresetImpl::ExcludeUrls() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stored_) return nullptr;
    return DllHelper::Create<ExcludeUrlsImpl>(store_, id_);
}

void PresetImpl::AddTo(const std::shared_ptr<Store>& store) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (store != store_) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("The preset belongs to another module"));
    if (stored_) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("The preset was added already"));
    // The mutex stays held across the store call, so no edit of the draft can fall between handing
    // over its values and the switch. If AddPreset throws, stored_ stays false and the preset
    // remains a draft.
    store_->AddPreset(id_, name_, categories_);
    stored_ = true;
}

}  // namespace Detail
}  // namespace CorvaneParentalControl
