/*
 * Keeps one registry of scan contexts and hidden lists, keyed by each object's address, which
 * doubles as the handle given out. A lookup compares addresses without dereferencing them and
 * returns a shared owner, so an object found by one thread outlives its removal by another. List
 * entries remember their context and go when it is removed. Contexts can be added only while Start
 * calls outnumber End calls.
 */
#include "Library.h"

namespace RootkitScanner {

Library& Library::Get() {
    static Library library;
    return library;
}

Library::~Library() {
    // Freed one by one: each context joins its scan thread.
    std::map<const void*, std::shared_ptr<ScanContext>> contexts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        contexts.swap(contexts_);
        lists_.clear();
    }
}

std::int32_t Library::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++starts_;
    return RKAPI_READY;
}

// Calls nest: after two Starts the first End takes the count from 2 to 1 and returns, the second
// reaches 0 and empties both maps. A surplus End leaves the count at 0.
void Library::End() {
    std::map<const void*, std::shared_ptr<ScanContext>> contexts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (starts_ == 0 || --starts_ > 0) return;
        contexts.swap(contexts_);
        lists_.clear();
    }
}

void* Library::AddContext() {
    auto context = std::make_shared<ScanContext>();
    void* handle = context.get();
    std::lock_guard<std::mutex> lock(mutex_);
    if (starts_ == 0) return nullptr;
    contexts_.emplace(handle, std::move(context));
    return handle;
}

std::shared_ptr<ScanContext> Library::FindContext(const void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = contexts_.find(handle);
    return found == contexts_.end() ? nullptr : found->second;
}

void Library::RemoveContext(const void* handle) {
    // Declared before the lock, so it is destroyed after the unlock: dropping the last owner may
    // wait for a scan thread.
    std::shared_ptr<ScanContext> context;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = contexts_.find(handle);
    if (found == contexts_.end()) return;
    context = std::move(found->second);
    contexts_.erase(found);
    for (auto it = lists_.begin(); it != lists_.end();) it = it->second.context == handle ? lists_.erase(it) : ++it;
}

// Replaces only the walk of the same context and kind; a thread still using the old one keeps it
// alive through its own pointer.
void* Library::NewList(const void* context, std::shared_ptr<HiddenList> list, bool files) {
    void* handle = list.get();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = lists_.begin(); it != lists_.end();)
        it = it->second.context == context && it->second.files == files ? lists_.erase(it) : ++it;
    lists_.emplace(handle, ListEntry{context, files, std::move(list)});
    return handle;
}

std::shared_ptr<HiddenList> Library::FindList(const void* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = lists_.find(handle);
    return found == lists_.end() ? nullptr : found->second.list;
}

void Library::RemoveListsOf(const void* context) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = lists_.begin(); it != lists_.end();) it = it->second.context == context ? lists_.erase(it) : ++it;
}

void Library::SetViews(const RKAPI_VIEWS_FOR_TESTING* views) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (views)
        views_ = *views;
    else
        views_.reset();
}

Views Library::CurrentViews() {
    std::lock_guard<std::mutex> lock(mutex_);
    return views_ ? Views(*views_) : Views();
}

}  // namespace RootkitScanner
