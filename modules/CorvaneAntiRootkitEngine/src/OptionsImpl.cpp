/*
 * Holds the switches and paths that a scanner reads at the start of Run. The switches are optional
 * values, so "never set" stays distinct from "set to false" and stops the run before any option is
 * sent.
 */
#include "OptionsImpl.h"

#include "ExceptionHelper/Exception.h"

namespace CorvaneAntiRootkitEngine {
namespace Detail {

template <class Interface>
bool OptionsImpl<Interface>::ScanFiles() const {
    // Tests for presence, not for the value: a switch set to false passes and returns false.
    if (!scanFiles_) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No scan files"));
    return *scanFiles_;
}

template <class Interface>
void OptionsImpl<Interface>::ScanFiles(bool scan) {
    scanFiles_ = scan;
}

template <class Interface>
bool OptionsImpl<Interface>::ScanProcesses() const {
    if (!scanProcesses_) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("No scan processes"));
    return *scanProcesses_;
}

template <class Interface>
void OptionsImpl<Interface>::ScanProcesses(bool scan) {
    scanProcesses_ = scan;
}

template <class Interface>
const std::vector<std::wstring>& OptionsImpl<Interface>::ScanPaths() const {
    return scanPaths_;
}

template <class Interface>
void OptionsImpl<Interface>::ScanPaths(const std::vector<std::wstring>& paths) {
    // Replaces the whole list: {a, b} followed by {c} leaves only {c}.
    scanPaths_ = paths;
}

template class OptionsImpl<IOptions>;

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
