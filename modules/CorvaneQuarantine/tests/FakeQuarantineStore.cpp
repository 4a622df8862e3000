// The fake quarantine store's entry points (see FakeQuarantineStoreControl.h). Built whole, without
// QuarAddFile (FAKE_QUARANTINE_WITHOUT_ADD_FILE) and without QuarDelete (FAKE_QUARANTINE_WITHOUT_DELETE).

#include "FakeQuarantineStoreControl.h"
#include "VendorSdk/Quarantine.h"

#include <map>
#include <memory>
#include <set>

// C linkage keeps the plain names a dynamic lookup asks for, and default visibility exports them
// even where the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using FakeQuarantineStore::Control;
using FakeQuarantineStore::TheControl;

// Its address serves as the store handle; the entry points read nothing from it.
struct Store {
    int tag = 0;
};

// A record handed out, with the texts it points to.
struct Block {
    // Has to stay the first member: QuarReleaseData turns the address of this field back into the
    // address of its Block.
    QuarData data{};
    std::u16string id;
    std::u16string path;
    std::u16string threatName;
};

// The position in the control's record list, and the blocks handed out but not yet released.
struct Enumeration {
    std::size_t next = 0;
    std::set<Block*> out;
};

// Null gives an empty string. Each UTF-16 unit from 0x80 up becomes one '?', so a character
// outside the basic plane gives two.
std::string Ascii(const char16_t* text) {
    std::string ascii;
    for (; text && *text; ++text) ascii += *text < 0x80 ? static_cast<char>(*text) : '?';
    return ascii;
}

// Null and empty text both end up empty, so a recorded call does not tell them apart.
std::u16string Copy(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Runs when the library is unloaded. The journal it writes to is in the control library, which is
// still there at that point.
__attribute__((destructor)) void Unloaded() { FakeQuarantineStore::Journal("unload"); }

}  // namespace

FAKE_EXPORT std::int32_t QuarCreate(void** store) {
    // Journal locks the same non-recursive mutex, so it has to be called before the lock below is
    // taken; the other way round would deadlock. The entry is therefore written for a refused call
    // too.
    FakeQuarantineStore::Journal("QuarCreate");
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    // On a refusal the caller's pointer is left as it was.
    if (control.createResult != 0) return control.createResult;
    *store = new Store;
    return 0;
}

#ifndef FAKE_QUARANTINE_WITHOUT_DELETE
FAKE_EXPORT void QuarDelete(void* store) {
    FakeQuarantineStore::Journal("QuarDelete");
    delete static_cast<Store*>(store);
}
#endif

FAKE_EXPORT std::int32_t QuarSetStringOption(void*, std::int32_t option, const char16_t* value) {
    // Option 1 with the folder /q is written as "QuarSetStringOption 1 /q", whatever result is
    // then returned.
    FakeQuarantineStore::Journal("QuarSetStringOption " + std::to_string(option) + " " + Ascii(value));
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    return control.setFolderResult;
}

FAKE_EXPORT std::int32_t QuarEnumCreate(void*, void** enumeration) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    if (control.enumCreateResult != 0) return control.enumCreateResult;
    auto* made = new Enumeration;
    // Registered so that QuarReleaseData, which is not told the enumeration, can find the one a
    // record came from.
    control.enumerations.insert(made);
    *enumeration = made;
    return 0;
}

FAKE_EXPORT std::int32_t QuarEnumNext(void* handle, QuarData** data) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    auto* enumeration = static_cast<Enumeration*>(handle);
    // The list is read afresh on each call. With four records the fifth call finds next at 4 and
    // reports the end, handing out nothing.
    if (enumeration->next >= control.records.size()) return QUAR_ERROR_NO_MORE_FILES;
    const FakeQuarantineStore::Record& record = control.records[enumeration->next++];
    auto* block = new Block;
    block->data.size = sizeof(QuarData);
    block->id = record.id.value_or(u"");
    block->path = record.path.value_or(u"");
    block->threatName = record.threatName.value_or(u"");
    // The pointers lead into the block's own strings and last until the block is deleted. Whether
    // the record has the text decides between pointer and null, so an empty text is still handed
    // out as a pointer.
    block->data.id = record.id ? block->id.c_str() : nullptr;
    block->data.path = record.path ? block->path.c_str() : nullptr;
    block->data.threatName = record.threatName ? block->threatName.c_str() : nullptr;
    enumeration->out.insert(block);
    ++control.handedOut;
    *data = &block->data;
    return 0;
}

FAKE_EXPORT void QuarEnumDelete(void*, void* handle) {
    FakeQuarantineStore::Journal("QuarEnumDelete");
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    auto* enumeration = static_cast<Enumeration*>(handle);
    // Counted before the blocks are freed: these are the records the module did not give back
    // itself.
    control.freedWithEnumeration += enumeration->out.size();
    for (Block* block : enumeration->out) delete block;
    control.enumerations.erase(enumeration);
    delete enumeration;
}

FAKE_EXPORT void QuarReleaseData(void*, QuarData* data) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    auto* block = reinterpret_cast<Block*>(data);
    // The block is first looked up by address. A pointer that no living enumeration has out, such
    // as one released twice, is ignored and not counted.
    for (void* alive : control.enumerations)
        if (static_cast<Enumeration*>(alive)->out.erase(block) != 0) {
            delete block;
            ++control.released;
            return;
        }
}

FAKE_EXPORT std::int32_t QuarRestoreFile(void*, const char16_t* id, const char16_t* destination, std::uint32_t flags,
                                         void* caller) {
    Control& control = TheControl();
    std::unique_lock<std::mutex> lock(control.mutex);
    FakeQuarantineStore::RestoreCall call;
    call.id = Copy(id);
    call.destination = Copy(destination);
    call.flags = flags;
    if (caller) {
        // The groups are copied here, since the caller's array need not outlive the call.
        const auto* identity = static_cast<const QuarCaller*>(caller);
        call.hasCaller = true;
        call.uid = identity->uid;
        call.gid = identity->gid;
        call.groups.assign(identity->groups, identity->groups + identity->groupCount);
    }
    // Recorded before the hold, so a held call is already counted. With holdRestoreAt at 2 the
    // second call stops here; 0 holds none, because the size is at least 1 by now.
    control.restoreCalls.push_back(call);
    if (control.restoreCalls.size() == control.holdRestoreAt) {
        control.restoreHeld = true;
        control.changed.notify_all();
        // Waiting gives up the mutex, so the test can look at the control and set releaseRestore;
        // a release set before the wait begins is noticed as well.
        control.changed.wait(lock, [&] { return control.releaseRestore; });
    }
    return control.restoreResult;
}

FAKE_EXPORT std::int32_t QuarDeleteAllItems(void*, void* requester) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    // The requester is a number carried in a pointer and is never dereferenced.
    control.deleteAllRequester = reinterpret_cast<std::uintptr_t>(requester);
    return control.deleteAllResult;
}

#ifndef FAKE_QUARANTINE_WITHOUT_ADD_FILE
FAKE_EXPORT std::int32_t QuarAddFile(void*, const char16_t* path, const char16_t* threatName, std::int32_t objectStatus,
                                     std::uint32_t flags, void* reserved, QuarData** data) {
    Control& control = TheControl();
    std::lock_guard<std::mutex> lock(control.mutex);
    // For the last two pointers only their presence is kept, and nothing is written through data.
    control.addCalls.push_back(
        {Copy(path), Copy(threatName), objectStatus, flags, reserved != nullptr, data != nullptr});
    return control.addResult;
}
#endif
