/*
 * Loads the rootkit library from a folder found relative to the running program, starts it in the
 * constructor and ends it in the destructor. In between it makes scanners, handing each one the
 * library and the wait used between polls. A failed start reaches the creator as an exception,
 * while a failed end is only logged because it happens during destruction.
 */
#include "DirectorImpl.h"

#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "TimeHelper/Clock.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <chrono>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneAntiRootkitEngine";

// The wait used when the creator gives none: at most about four polls a second.
void WaitForNextPoll() { TimeHelper::Clock::System()->Sleep(std::chrono::milliseconds(250)); }

}  // namespace

template <class Interface>
boost::intrusive_ptr<IDirector> DirectorImpl<Interface>::Create(const boost::intrusive_ptr<IParameters>& parameters,
                                                                PollWait pollWait) {
    return DllHelper::Create<DirectorImpl<Interface>>(parameters, std::move(pollWait));
}

template <class Interface>
DirectorImpl<Interface>::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters, PollWait pollWait)
    : parameters_(parameters), pollWait_(pollWait ? std::move(pollWait) : PollWait(&WaitForNextPoll)) {
    // Both handlers are needed because boost::exception does not derive from std::exception. A
    // throw from here also means the destructor never runs, so DeInit is not called for a library
    // that did not start.
    try {
        Init();
    } catch (const boost::exception&) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    } catch (const std::exception&) {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(boost::current_exception_diagnostic_information()));
    }
}

template <class Interface>
DirectorImpl<Interface>::~DirectorImpl() {
    DeInit();
}

template <class Interface>
boost::filesystem::path DirectorImpl<Interface>::LibraryPath() {
    // For a program at C:\A\B\C\app.exe the two ".." steps lead to C:\A, so the library is looked
    // for in C:\A\Antimalware Engine\3.0.129.0.
    return boost::filesystem::system_complete(ProcessHelper::Process::Path(nullptr).parent_path() / ".." / ".." /
                                              "Antimalware Engine" / "3.0.129.0") /
           "bdardrv.dll";
}

template <class Interface>
void DirectorImpl<Interface>::Init() {
    library_ = boost::make_shared<DllHelper::Dll>(LibraryPath());
    const EntryPoint<rkAPI_InitAPI_t> initApi(library_, "rkAPI_InitAPI");
    if (initApi() != RKAPI_READY) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't init rootkit engine"));
}

template <class Interface>
void DirectorImpl<Interface>::DeInit() {
    // Runs before library_ is released, since members are destroyed after the destructor's body.
    // Nothing caught here may go further: an exception leaving a destructor ends the process.
    try {
        const EntryPoint<rkAPI_UninitAPI_t> uninitApi(library_, "rkAPI_UninitAPI");
        uninitApi();
    } catch (const std::exception&) {
        CORVANE_LOG_FUNCTION(
            Component,
            "CorvaneAntiRootkitEngine::Detail::DirectorImpl<struct CorvaneAntiRootkitEngine::IDirector>::DeInit",
            Logger::LevelError, StringHelper::ToWide(boost::current_exception_diagnostic_information()));
    }
}

template <class Interface>
boost::intrusive_ptr<IScanner> DirectorImpl<Interface>::Scanner() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    // The wait is passed on as a copy, because every later scanner needs it too.
    return DllHelper::Create<ScannerImpl<IScanner>>(library_, pollWait_);
}

template class DirectorImpl<IDirector>;

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
