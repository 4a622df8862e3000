#pragma once

#include "HiddenList.h"
#include "ScanContext.h"
#include "Views.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace RootkitScanner {

// The library's state: whether it is started, the live scan contexts and list handles by the pointers the C
// interface hands out (so every entry point checks a handle before it touches anything), and the test views.
//
// Threads: `mutex_` guards every member; it is held only to look up, add or remove, never while a context is
// freed (that waits for its scan thread). Contexts still alive when the library is unloaded are freed by the
// destructor, which so ends every scan thread before the code they run goes away.
class Library {
  public:
    static Library& Get();
    ~Library();

    std::int32_t Start();
    void End();

    void* AddContext();
    std::shared_ptr<ScanContext> FindContext(const void* handle);
    void RemoveContext(const void* handle);

    // A new walk of one of the context's lists; the previous walk's handle of that kind stops working.
    void* NewList(const void* context, std::shared_ptr<HiddenList> list, bool files);
    std::shared_ptr<HiddenList> FindList(const void* handle);
    void RemoveListsOf(const void* context);

    void SetViews(const RKAPI_VIEWS_FOR_TESTING* views);
    Views CurrentViews();

  private:
    struct ListEntry {
        const void* context;
        bool files;
        std::shared_ptr<HiddenList> list;
    };

    std::mutex mutex_;
    unsigned starts_ = 0;
    std::map<const void*, std::shared_ptr<ScanContext>> contexts_;
    std::map<const void*, ListEntry> lists_;
    std::optional<RKAPI_VIEWS_FOR_TESTING> views_;
};

}  // namespace RootkitScanner
