/*
 * Exports the library's two entry points: a caller creates the parameters first and then passes
 * them to the director.
 */
#include "DirectorImpl.h"
#include "ExceptionHelper/Exception.h"
#include "ParametersImpl.h"

CORVANE_EXPORT boost::intrusive_ptr<CorvaneIgnoreList::IParameters> CreateParameters() {
    return DllHelper::Create<CorvaneIgnoreList::Detail::ParametersImpl>();
}

CORVANE_EXPORT boost::intrusive_ptr<CorvaneIgnoreList::IDirector> CreateDirector(
    boost::intrusive_ptr<CorvaneIgnoreList::IParameters> parameters) {
    // Checked first, so a null pointer throws before any database is opened.
    if (!parameters) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No parameters"));
    return DllHelper::Create<CorvaneIgnoreList::Detail::DirectorImpl>(parameters);
}
