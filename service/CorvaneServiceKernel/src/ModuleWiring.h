#pragma once

// What each module's parameters receive from the kernel before the module is created, beyond the logger: its
// collaborators, read from the module set at that moment, and the definitions location where one was given.
// Modules without an overload here receive nothing else (every module's IParameters.h comes with the module
// table, ModuleTable.h).
#include "CorvaneAntiMalwareEngine/IParameters.h"
#include "CorvaneAntiPhishing/IParameters.h"
#include "CorvaneAntiSpam/IParameters.h"
#include "CorvaneAvcEngine/IParameters.h"
#include "CorvaneDefinitionsUpdaterScheduler/IParameters.h"
#include "CorvaneEmailProtection/IParameters.h"
#include "CorvaneRealTimeProtection/IParameters.h"
#include "CorvaneScanner/IParameters.h"
#include "CorvaneScannerScheduler/IParameters.h"
#include "CorvaneWebProtection/IParameters.h"
#include "ExceptionHelper/Exception.h"
#include "Modules.h"
#include "Sentrivo/IParameters.h"

#include <boost/exception/exception.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/throw_exception.hpp>

#include <memory>
#include <string>

namespace CorvaneServiceKernel {
namespace Wiring {

// What a module's parameters were handed and must outlive its director's creation.
typedef std::shared_ptr<const void> Held;

// A parameters object or a director that a module hands back empty would otherwise be called through a null
// pointer; it counts as that module's failure instead.
template <class Object>
void RequireObject(const boost::intrusive_ptr<Object>& object, const std::string& what) {
    if (!object) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(what));
}

template <class Parameters>
void Receive(const Modules&, Parameters&, const Modules::Location&, Held&) {}

void Receive(const Modules& modules, CorvaneDefinitionsUpdaterScheduler::IParameters& parameters,
             const Modules::Location& location, Held& held);
// The engine gets the quarantine's store handle, not the director; the director is held until the engine has
// been created so that the handle stays valid meanwhile.
void Receive(const Modules& modules, CorvaneAntiMalwareEngine::IParameters& parameters,
             const Modules::Location& location, Held& held);
void Receive(const Modules& modules, CorvaneScanner::IParameters& parameters, const Modules::Location& location,
             Held& held);
void Receive(const Modules& modules, CorvaneScannerScheduler::IParameters& parameters,
             const Modules::Location& location, Held& held);
void Receive(const Modules& modules, CorvaneAntiSpam::IParameters& parameters, const Modules::Location& location,
             Held& held);
void Receive(const Modules& modules, CorvaneAntiPhishing::IParameters& parameters, const Modules::Location& location,
             Held& held);
void Receive(const Modules& modules, CorvaneWebProtection::IParameters& parameters, const Modules::Location& location,
             Held& held);
void Receive(const Modules& modules, CorvaneEmailProtection::IParameters& parameters, const Modules::Location& location,
             Held& held);
void Receive(const Modules& modules, CorvaneAvcEngine::IParameters& parameters, const Modules::Location& location,
             Held& held);
// Security-center product names instead of collaborators.
void Receive(const Modules& modules, Sentrivo::IParameters& parameters, const Modules::Location& location, Held& held);
void Receive(const Modules& modules, CorvaneRealTimeProtection::IParameters& parameters,
             const Modules::Location& location, Held& held);

}  // namespace Wiring
}  // namespace CorvaneServiceKernel
