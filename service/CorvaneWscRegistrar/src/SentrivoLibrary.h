#pragma once

#include "DllHelper/Dll.h"
#include "Sentrivo/IDirector.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace CorvaneWscRegistrar {

typedef boost::shared_ptr<DllHelper::Dll> SentrivoLibrary;

// Loads the security-center library "Sentrivo.dll" by its full path in the install folder, the registrar's own
// folder; never through a search path. Throws ExceptionHelper::Windows with the path when it does not load.
SentrivoLibrary LoadSentrivo();

// A fresh director: parameters from GetParameters, given the registrar's logger, its own path and the products'
// display names ("Corvane Firewall" for the firewall, "Corvane Antivirus" for the other two), then GetDirector.
// Throws ExceptionHelper::Windows naming a missing export, ExceptionHelper::Exception naming the call when the library
// hands back no object.
boost::intrusive_ptr<Sentrivo::IDirector> CreateSentrivoDirector(const SentrivoLibrary& library);

}  // namespace CorvaneWscRegistrar
