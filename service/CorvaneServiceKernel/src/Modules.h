#pragma once

#include "CorvaneCommon/DefinitionsLocationType.h"
#include "DllHelper/Dll.h"
#include "ModuleSlot.h"
#include "ModuleTable.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/optional/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace CorvaneServiceKernel {

class Libraries;

// The kernel's module set: the loaded module libraries and one director per module. The constructor loads the
// libraries and creates every module once, in a fixed order that puts each module after the modules it
// receives; the rest of the kernel reaches a module only through its getter, which hands out a new reference,
// or an empty pointer while the module does not exist.
//
// Threads: the constructor runs alone, before any server object exists. Afterwards getters are called from any
// thread; the creation operations run again only on the thread that raises the definitions updater's signals,
// one at a time. Each slot has its own leaf lock (ModuleSlot); there is no lock over the whole set, and the
// library set is read without one since it never changes.
//
// Lifetime: every object a module library made must be gone before that library unloads, so the destructor
// empties every slot before the library set (the first member) goes. The anti-malware engine keeps a raw
// handle to the quarantine's store, so the quarantine is released only after the engine and every module that
// holds it.
class Modules {
  public:
    typedef boost::optional<CorvaneCommon::DefinitionsLocationType::Enum> Location;

    // Loads the libraries and creates the modules. A module that cannot be created is logged and left out;
    // only an exception without boost's exception information (or an interruption) leaves, after releasing
    // what was made.
    Modules();
    ~Modules();

    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;

// One getter, setter and creation operation per row of the module table. The creation operation takes the
// optional definitions location only where the table says so.
#define CORVANE_KERNEL_CREATE_NoLocation(Name) void Create##Name();
#define CORVANE_KERNEL_CREATE_Location(Name) void Create##Name(Location location);
#define CORVANE_KERNEL_CREATE_UnloggedLocation(Name) void Create##Name(Location location);
#define CORVANE_KERNEL_MODULE_MEMBERS(Name, slot, Namespace, library, failureLevel, location, createParameters, \
                                      createDirector)                                                           \
    boost::intrusive_ptr<Namespace::IDirector> Name() const;                                                    \
    /* Only the creation operations and the destructor fill or empty a slot. */                                 \
    void Set##Name(boost::intrusive_ptr<Namespace::IDirector> director);                                        \
    CORVANE_KERNEL_CREATE_##location(Name)
#define CORVANE_KERNEL_START_STEP(Step) void Create##Step();

    // Each creation operation creates its module from the library loaded at start-up and stores the director in
    // its slot. A failure with boost's exception information is logged at the module's level and leaves the slot
    // as it was; any other exception passes. Besides the constructor, only engine re-creation after a definitions
    // update calls them, for slots that are still empty; the four engines then receive the location.
    CORVANE_KERNEL_MODULES(CORVANE_KERNEL_MODULE_MEMBERS)
    // Creation steps of their own (ModuleTable.h).
    CORVANE_KERNEL_START_STEPS(CORVANE_KERNEL_START_STEP)

#undef CORVANE_KERNEL_START_STEP
#undef CORVANE_KERNEL_MODULE_MEMBERS
#undef CORVANE_KERNEL_CREATE_UnloggedLocation
#undef CORVANE_KERNEL_CREATE_Location
#undef CORVANE_KERNEL_CREATE_NoLocation

  private:
    // The creation sequence every module shares (see Modules.cpp).
    template <class Parameters, class Director>
    void Create(const char* function, const wchar_t* name, std::uint32_t failureLevel, const Location& location,
                const Location& loggedLocation, const boost::shared_ptr<DllHelper::Dll>& library,
                const char* createParameters, const char* createDirector, ModuleSlot<Director>& slot);

    // First member: released after every slot is empty.
    boost::shared_ptr<const Libraries> libraries_;

    // In table order. Should the constructor fail, the slots go in reverse order, which also releases the
    // engine's holders and the engine before the quarantine.
#define CORVANE_KERNEL_SLOT(Name, slot, Namespace, ...) ModuleSlot<Namespace::IDirector> slot;
    CORVANE_KERNEL_MODULES(CORVANE_KERNEL_SLOT)
#undef CORVANE_KERNEL_SLOT
};

}  // namespace CorvaneServiceKernel
