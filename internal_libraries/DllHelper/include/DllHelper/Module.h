#pragma once

#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <functional>

namespace DllHelper {

// A feature module's director, made from its loaded library as the kernel makes it: its parameters from
// "CreateParameters", filled by the caller, then handed to "CreateDirector". Both entry points are bound before
// anything is made, so a library missing either fails as DllFunction fails and nothing of it runs. The library
// must stay loaded for as long as the director lives; the caller holds it.
template <class Parameters, class Director>
boost::intrusive_ptr<Director> CreateModule(const boost::shared_ptr<Dll>& library,
                                            const std::function<void(Parameters&)>& fill = {}) {
    const Detail::DllFunction<boost::intrusive_ptr<Parameters>()> createParameters(library, "CreateParameters");
    const Detail::DllFunction<boost::intrusive_ptr<Director>(boost::intrusive_ptr<Parameters>)> createDirector(
        library, "CreateDirector");
    const boost::intrusive_ptr<Parameters> parameters = createParameters();
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("CreateParameters returned no parameters"));
    if (fill) fill(*parameters);
    return createDirector(parameters);
}

}  // namespace DllHelper
