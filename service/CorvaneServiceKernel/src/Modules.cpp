#include "Modules.h"

#include "ExceptionHelper/Exception.h"
#include "Libraries.h"
#include "Logger/Log.h"
#include "ModuleWiring.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <string>

namespace CorvaneServiceKernel {

namespace {

const wchar_t* const Component = L"CorvaneServiceKernel";

// A creation step at start: the engines find their current definitions themselves, so none gets a location.
void CreateAtStart(Modules& modules, void (Modules::*create)()) { (modules.*create)(); }
void CreateAtStart(Modules& modules, void (Modules::*create)(Modules::Location)) {
    (modules.*create)(Modules::Location());
}

}  // namespace

Modules::Modules() {
    CORVANE_LOG_FUNCTION(Component, "CorvaneServiceKernel::Modules::Modules", Logger::LevelInfo, L"LoadLibraries");
    boost::this_thread::interruption_point();
    libraries_ = boost::make_shared<const Libraries>();

#define CORVANE_KERNEL_CREATE_STEP(Step) CreateAtStart(*this, &Modules::Create##Step);
    CORVANE_KERNEL_CREATE_ORDER(CORVANE_KERNEL_CREATE_STEP)
#undef CORVANE_KERNEL_CREATE_STEP
}

Modules::~Modules() {
    // The libraries unload after this body, when the first member goes.
#define CORVANE_KERNEL_RELEASE(Name) Set##Name(nullptr);
    CORVANE_KERNEL_RELEASE_ORDER(CORVANE_KERNEL_RELEASE)
#undef CORVANE_KERNEL_RELEASE
}

// The sequence every module shares. Its name is its first line and, prefixed with the class, the function name
// of every line; only the engines that log their location pass it as loggedLocation. Bindings are made anew on
// every call and dropped after it, so a module created late looks its entry points up again in the library
// loaded at start-up. No slot lock is held while the module runs its code: collaborators are read one getter at
// a time, and only the final store takes the module's own slot lock.
template <class Parameters, class Director>
void Modules::Create(const char* function, const wchar_t* name, std::uint32_t failureLevel, const Location& location,
                     const Location& loggedLocation, const boost::shared_ptr<DllHelper::Dll>& library,
                     const char* createParameters, const char* createDirector, ModuleSlot<Director>& slot) {
    CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo, name);
    if (loggedLocation)
        CORVANE_LOG_FUNCTION(Component, function, Logger::LevelInfo,
                             L"definitions location=" << static_cast<std::int32_t>(*loggedLocation));
    // What the module's parameters were handed and must outlive the director's creation.
    Wiring::Held held;
    try {
        boost::intrusive_ptr<Parameters> parameters;
        {
            const DllHelper::Detail::DllFunction<boost::intrusive_ptr<Parameters>()> create(library, createParameters);
            parameters = create();
        }
        Wiring::RequireObject(parameters, std::string(createParameters) + " returned no parameters");
        parameters->Logger(Logger::LoggerHolder::Instance().Get());
        Wiring::Receive(*this, *parameters, location, held);

        boost::intrusive_ptr<Director> director;
        {
            // The call hands the module a reference of its own to the parameters.
            const DllHelper::Detail::DllFunction<boost::intrusive_ptr<Director>(boost::intrusive_ptr<Parameters>)>
                create(library, createDirector);
            director = create(parameters);
        }
        Wiring::RequireObject(director, std::string(createDirector) + " returned no director");
        slot.Set(director);
    } catch (const boost::exception&) {
        CORVANE_LOG_FUNCTION(Component, function, failureLevel,
                             StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

// The members of each row of the module table. A creation operation's own name is its first log line and,
// prefixed with the class, the function name of its every line; only those that take a location and log it
// pass it as the logged location.
#define CORVANE_KERNEL_DEFINE_CREATE_NoLocation(Name, slot, Namespace, failureLevel, createParameters, createDirector) \
    void Modules::Create##Name() {                                                                                     \
        Create<Namespace::IParameters>("CorvaneServiceKernel::Modules::Create" #Name, L"Create" #Name,                 \
                                       Logger::failureLevel, Location(), Location(), libraries_->Name,                 \
                                       createParameters, createDirector, slot);                                        \
    }
#define CORVANE_KERNEL_DEFINE_CREATE_Location(Name, slot, Namespace, failureLevel, createParameters, createDirector) \
    void Modules::Create##Name(Location location) {                                                                  \
        Create<Namespace::IParameters>("CorvaneServiceKernel::Modules::Create" #Name, L"Create" #Name,               \
                                       Logger::failureLevel, location, location, libraries_->Name, createParameters, \
                                       createDirector, slot);                                                        \
    }
#define CORVANE_KERNEL_DEFINE_CREATE_UnloggedLocation(Name, slot, Namespace, failureLevel, createParameters,           \
                                                      createDirector)                                                  \
    void Modules::Create##Name(Location location) {                                                                    \
        Create<Namespace::IParameters>("CorvaneServiceKernel::Modules::Create" #Name, L"Create" #Name,                 \
                                       Logger::failureLevel, location, Location(), libraries_->Name, createParameters, \
                                       createDirector, slot);                                                          \
    }
#define CORVANE_KERNEL_DEFINE_MODULE(Name, slot, Namespace, library, failureLevel, location, createParameters,      \
                                     createDirector)                                                                \
    boost::intrusive_ptr<Namespace::IDirector> Modules::Name() const { return slot.Get(); }                         \
    void Modules::Set##Name(boost::intrusive_ptr<Namespace::IDirector> director) { slot.Set(std::move(director)); } \
    CORVANE_KERNEL_DEFINE_CREATE_##location(Name, slot, Namespace, failureLevel, createParameters, createDirector)

CORVANE_KERNEL_MODULES(CORVANE_KERNEL_DEFINE_MODULE)

#undef CORVANE_KERNEL_DEFINE_MODULE
#undef CORVANE_KERNEL_DEFINE_CREATE_UnloggedLocation
#undef CORVANE_KERNEL_DEFINE_CREATE_Location
#undef CORVANE_KERNEL_DEFINE_CREATE_NoLocation

}  // namespace CorvaneServiceKernel
