// The entry points of the quarantine store library, bound by name by the quarantine module, and the functions of
// the store handle's table, called by the scan engine. Each checks its handles and arguments, turns every
// failure into a result code, and lets no exception cross into its C caller.

#include "CorvaneCommon/Visibility.h"
#include "Registry.h"
#include "Store.h"
#include "Utf16Text.h"
#include "VendorSdk/Quarantine.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace QuarantineStore {

namespace {

// Runs the body of an entry point and turns what it throws into a result code. It is noexcept, so
// an exception that got past the handlers would end the process. The lambdas passed in deduce
// their return type, so all returns within one must have the same type.
template <class Call>
std::int32_t Guarded(Call call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return QUAR_ERROR_NO_SYSTEM_RESOURCES;
    } catch (...) {
        return QUAR_ERROR_IO;
    }
}

// A null text becomes an empty one, so the store does not have to tell the two apart; building a
// string from a null pointer would be undefined.
std::u16string CopyText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

// The shared_ptr from the registry keeps the store alive until the call ends, even if another
// thread deletes the handle meanwhile. A negative folder is refused, which also rules out
// AT_FDCWD, so the name cannot be resolved against the working directory. The new record's id is
// dropped, as this interface has no way to return it.
std::int32_t TableAddFileAt(void* context, std::int32_t parentFolder, const char* name, std::int32_t file,
                            const char16_t* originalPath, const char16_t* threatName, std::int32_t objectStatus) {
    return Guarded([&] {
        const std::shared_ptr<Store> store = Registry::Get().FindStore(context);
        if (!store || !name || parentFolder < 0) return QUAR_ERROR_INVALID_PARAMETER;
        std::string id;
        return store->Add(parentFolder, name, file, CopyText(originalPath), CopyText(threatName), objectStatus, false,
                          id);
    });
}

// Does the same as TableAddFileAt, but passes on whom the add is made for.
std::int32_t TableAddFileAtAs(void* context, std::int32_t parentFolder, const char* name, std::int32_t file,
                              const char16_t* originalPath, const char16_t* threatName, std::int32_t objectStatus,
                              const QuarCaller* caller) {
    return Guarded([&] {
        const std::shared_ptr<Store> store = Registry::Get().FindStore(context);
        // The order of the tests matters: the pointer is checked first, then the size the caller
        // states for its structure, and only then are the group fields read. A group count above
        // zero needs a list, and the count is capped before the store sees it.
        if (!store || !name || parentFolder < 0 || !caller || caller->size < offsetof(QuarCaller, flags) ||
            (caller->groupCount > 0 && !caller->groups) || caller->groupCount > Store::MostCallerGroups)
            return QUAR_ERROR_INVALID_PARAMETER;
        std::string id;
        return store->Add(parentFolder, name, file, CopyText(originalPath), CopyText(threatName), objectStatus, false,
                          id, caller);
    });
}

// Adds from an open descriptor alone: -1 and an empty name stand for the folder and entry that the
// other two functions require, and the flag before the id is true here where they pass false.
std::int32_t TableAddFileCopy(void* context, std::int32_t file, const char16_t* originalPath,
                              const char16_t* threatName, std::int32_t objectStatus) {
    return Guarded([&] {
        const std::shared_ptr<Store> store = Registry::Get().FindStore(context);
        if (!store) return QUAR_ERROR_INVALID_PARAMETER;
        std::string id;
        return store->Add(-1, std::string(), file, CopyText(originalPath), CopyText(threatName), objectStatus, true,
                          id);
    });
}

}  // namespace QuarantineStore

using namespace QuarantineStore;

// The caller gets a handle that the registry made, and the other entry points look it up there
// before using it. On failure `*store` is left as it was.
CORVANE_EXPORT std::int32_t QuarCreate(void** store) {
    return Guarded([&] {
        if (!store) return QUAR_ERROR_INVALID_PARAMETER;
        *store = Registry::Get().AddStore(std::make_shared<Store>());
        return QUAR_ERROR_NONE;
    });
}

// Returns nothing, so a failure cannot be reported. Calls already running hold their own
// shared_ptr and finish on a live store.
CORVANE_EXPORT void QuarDelete(void* store) {
    try {
        Registry::Get().RemoveStore(store);
    } catch (...) {
        // Nothing a releasing caller could do about it.
    }
}

CORVANE_EXPORT std::int32_t QuarSetStringOption(void* store, std::int32_t option, const char16_t* value) {
    return Guarded([&] {
        const std::shared_ptr<Store> target = Registry::Get().FindStore(store);
        // Just one option is known. A null value is refused here because ToBytes is given it
        // directly, without the null handling of CopyText.
        if (!target || option != QUAR_OPTION_FOLDER || !value) return QUAR_ERROR_INVALID_PARAMETER;
        return target->SetFolder(ToBytes(value));
    });
}

// Needs a folder to have been set, since without one there is no index to read. The last sequence
// is taken now and becomes the enumeration's upper bound, so records added later do not show up in
// it.
CORVANE_EXPORT std::int32_t QuarEnumCreate(void* store, void** enumeration) {
    return Guarded([&] {
        const std::shared_ptr<Store> target = Registry::Get().FindStore(store);
        if (!target || !enumeration) return QUAR_ERROR_INVALID_PARAMETER;
        const std::shared_ptr<Index> index = target->CurrentIndex();
        if (!index) return QUAR_ERROR_FOLDER_NOT_SET;
        std::int64_t upTo = 0;
        // Caught here so that a database failure is reported as such; Guarded would turn it into
        // QUAR_ERROR_IO.
        try {
            upTo = index->LastSequence();
        } catch (const sqlitepp::exception&) {
            return QUAR_ERROR_CACHE_DB;
        }
        *enumeration = Registry::Get().AddEnumeration(std::make_shared<Enumeration>(store, index, upTo));
        return QUAR_ERROR_NONE;
    });
}

// The record put into `*data` stays valid until the next call on this enumeration or until it is
// released, whichever comes first.
CORVANE_EXPORT std::int32_t QuarEnumNext(void* enumeration, QuarData** data) {
    return Guarded([&] {
        const std::shared_ptr<Enumeration> target = Registry::Get().FindEnumeration(enumeration);
        if (!target || !data) return QUAR_ERROR_INVALID_PARAMETER;
        return target->Next(data);
    });
}

// Takes the store as well as the enumeration, and the registry is given both to find the entry to
// remove.
CORVANE_EXPORT void QuarEnumDelete(void* store, void* enumeration) {
    try {
        Registry::Get().RemoveEnumeration(store, enumeration);
    } catch (...) {
        // Nothing a releasing caller could do about it.
    }
}

// A record can have come from QuarAddFile or from an enumeration, and the pointer does not say
// which. The loose records are tried first, then each enumeration of this store until one
// recognises the pointer as its current record. A pointer that none of them knows is ignored.
CORVANE_EXPORT void QuarReleaseData(void* store, QuarData* data) {
    try {
        const std::shared_ptr<Store> target = Registry::Get().FindStore(store);
        if (!target || !data) return;
        if (target->ReleaseLoose(data)) return;
        for (const std::shared_ptr<Enumeration>& enumeration : Registry::Get().EnumerationsOf(store))
            if (enumeration->Release(data)) return;
    } catch (...) {
        // Nothing a releasing caller could do about it.
    }
}

CORVANE_EXPORT std::int32_t QuarRestoreFile(void* store, const char16_t* id, const char16_t* destination,
                                            std::uint32_t flags, void* caller) {
    return Guarded([&] {
        const std::shared_ptr<Store> target = Registry::Get().FindStore(store);
        if (!target || !id) return QUAR_ERROR_INVALID_PARAMETER;
        const std::string recordId = ToBytes(id);
        const std::u16string path = CopyText(destination);
        // The flags are compared as a whole, so an extra bit is refused instead of being ignored.
        switch (flags) {
            case QUAR_RESTORE_DELETE:
                // A delete has no destination. One given along with it is taken for a mistake, and
                // the record is kept.
                if (!path.empty()) return QUAR_ERROR_INVALID_PARAMETER;
                return target->Delete(recordId);
            case QUAR_RESTORE_TO_PATH:
                return target->Restore(recordId, path, static_cast<const QuarCaller*>(caller));
            case QUAR_RESTORE_TO_PATH | QUAR_RESTORE_CHECK:
                return target->Restore(recordId, path, static_cast<const QuarCaller*>(caller), true);
            default:
                return QUAR_ERROR_INVALID_PARAMETER;
        }
    });
}

// The second argument is accepted for the sake of the declared type and is not used.
CORVANE_EXPORT std::int32_t QuarDeleteAllItems(void* store, void*) {
    return Guarded([&] {
        const std::shared_ptr<Store> target = Registry::Get().FindStore(store);
        if (!target) return QUAR_ERROR_INVALID_PARAMETER;
        return target->DeleteAll();
    });
}

// Adds the file at a path and, if `data` is given, also returns a copy of its new record, which
// the caller hands back through QuarReleaseData.
CORVANE_EXPORT std::int32_t QuarAddFile(void* store, const char16_t* path, const char16_t* threatName,
                                        std::int32_t objectStatus, std::uint32_t flags, void* reserved,
                                        QuarData** data) {
    return Guarded([&] {
        const std::shared_ptr<Store> target = Registry::Get().FindStore(store);
        // `reserved` must be null and no flag but QUAR_ADD_KEEP_ORIGINAL may be set, so a caller
        // relying on something unsupported finds out at once.
        if (!target || !path || reserved || (flags & ~static_cast<std::uint32_t>(QUAR_ADD_KEEP_ORIGINAL)) != 0)
            return QUAR_ERROR_INVALID_PARAMETER;
        std::string id;
        const std::int32_t result = target->AddPath(CopyText(path), CopyText(threatName), objectStatus,
                                                    (flags & QUAR_ADD_KEEP_ORIGINAL) != 0, id);
        // A failed add returns before `*data` is written, so the caller must not read it then.
        if (result != QUAR_ERROR_NONE || !data) return result;
        const std::shared_ptr<Index> index = target->CurrentIndex();
        std::optional<RecordRow> row;
        // A database error leaves `row` empty, so the caller sees success with a null record and
        // does not add the same file again.
        try {
            if (index) row = index->FindStored(id);
        } catch (const sqlitepp::exception&) {
        }
        // The file is in the store either way; only the copy of its record could not be made.
        *data = row ? target->KeepLoose(std::make_unique<DataBlock>(*row)) : nullptr;
        return QUAR_ERROR_NONE;
    });
}

// The exported functions have exactly the types the interface gives them, and the records their fixed layout.
#define CHECK_ENTRY_POINT(name) \
    static_assert(std::is_same<decltype(&name), name##_t>::value, #name " matches its declared type")
// A signature that drifts from its declared type stops the build here. The library is bound by
// name, so no compiler would otherwise compare the two sides.
CHECK_ENTRY_POINT(QuarCreate);
CHECK_ENTRY_POINT(QuarDelete);
CHECK_ENTRY_POINT(QuarSetStringOption);
CHECK_ENTRY_POINT(QuarEnumCreate);
CHECK_ENTRY_POINT(QuarEnumNext);
CHECK_ENTRY_POINT(QuarEnumDelete);
CHECK_ENTRY_POINT(QuarReleaseData);
CHECK_ENTRY_POINT(QuarRestoreFile);
CHECK_ENTRY_POINT(QuarDeleteAllItems);
CHECK_ENTRY_POINT(QuarAddFile);
#undef CHECK_ENTRY_POINT
// Reordering or resizing fields in QuarData breaks a separately built reader without any message,
// hence the check at compile time.
static_assert(offsetof(QuarData, id) == 8 && offsetof(QuarData, path) == 16 && offsetof(QuarData, threatName) == 24,
              "the quarantine module reads these three fields at these offsets");
static_assert(sizeof(QuarData) == 72, "QuarData keeps its size");
static_assert(std::is_same<decltype(&TableAddFileAt), decltype(QuarantineStoreHandle::AddFileAt)>::value &&
                  std::is_same<decltype(&TableAddFileCopy), decltype(QuarantineStoreHandle::AddFileCopy)>::value,
              "the table's functions match the scan engine's view of them");
