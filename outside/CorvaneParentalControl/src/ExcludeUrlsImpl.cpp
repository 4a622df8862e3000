/*
 * Forwards each call to the shared store, adding the preset id given at construction. The object
 * keeps no entries itself, so two views of the same preset work on the same exclusions, and its
 * shared pointer keeps the store alive while a view exists.
 */
#include "ExcludeUrlsImpl.h"

namespace CorvaneParentalControl {
namespace Detail {

ExcludeUrlsImpl::ExcludeUrlsImpl(std::shared_ptr<Store> store, std::wstring presetId)
    : store_(std::move(store)), presetId_(std::move(presetId)) {}

std::uint64_t ExcludeUrlsImpl::Count() { return store_->ExcludeCount(presetId_); }

void ExcludeUrlsImpl::Query(std::uint64_t offset, std::uint64_t count, std::vector<ExcludeUrl>& urls) {
    store_->ExcludeQuery(presetId_, offset, count, urls);
}

void ExcludeUrlsImpl::Add(const std::vector<std::wstring>& urls) { store_->ExcludeAdd(presetId_, urls); }

void ExcludeUrlsImpl::Delete(const std::vector<std::uint64_t>& ids) { store_->ExcludeDelete(presetId_, ids); }

bool ExcludeUrlsImpl::Exists(const std::wstring& url) { return store_->ExcludeExists(presetId_, url); }

void ExcludeUrlsImpl::Clear() { store_->ExcludeClear(presetId_); }

}  // namespace Detail
}  // namespace CorvaneParentalControl
