/*
 * Holds the values of a scan's progress behind one mutex, with setters that store and getters that
 * return copies. Mode, type, path, times and position are optional, and reading one before it is
 * set throws; the counters and the list of paths start at zero and empty and can be read at once.
 * Each call locks by itself, so values read by two calls may belong to different moments.
 */
#include "ProgressImpl.h"

#include "ExceptionHelper/Exception.h"

namespace CorvaneScanner {
namespace Detail {

namespace {

// Backs the getters of the optional values. The copy to return is made while the lock is still
// held, so a setter cannot change the value halfway. The mutex is not recursive, so the caller
// must not hold it already.
template <class Value>
Value Read(std::mutex& mutex, const boost::optional<Value>& value, const char* missing) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!value) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(missing));
    return *value;
}

}  // namespace

template <class Interface>
CorvaneCommon::ScanMode::Enum ProgressImpl<Interface>::ScanMode() const {
    return Read(mutex_, scanMode_, "No scan mode");
}
template <class Interface>
CorvaneCommon::ScanType::Enum ProgressImpl<Interface>::ScanType() const {
    return Read(mutex_, scanType_, "No scan type");
}
template <class Interface>
std::wstring ProgressImpl<Interface>::ObjectPath() const {
    return Read(mutex_, objectPath_, "No object path");
}
template <class Interface>
std::uint64_t ProgressImpl<Interface>::Elapsed() const {
    return Read(mutex_, elapsed_, "No elapsed");
}
template <class Interface>
double ProgressImpl<Interface>::Position() const {
    return Read(mutex_, position_, "No position");
}
template <class Interface>
std::uint64_t ProgressImpl<Interface>::Estimated() const {
    return Read(mutex_, estimated_, "No estimated");
}
template <class Interface>
std::uint64_t ProgressImpl<Interface>::FilesScanned() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return filesScanned_;
}
template <class Interface>
std::uint64_t ProgressImpl<Interface>::ObjectsToClean() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return objectsToClean_;
}
template <class Interface>
void ProgressImpl<Interface>::ObjectsToClean(std::uint64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    objectsToClean_ = value;
}
template <class Interface>
std::uint64_t ProgressImpl<Interface>::ThreatsFound() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threatsFound_;
}

template <class Interface>
void ProgressImpl<Interface>::ScanMode(CorvaneCommon::ScanMode::Enum value) {
    std::lock_guard<std::mutex> lock(mutex_);
    scanMode_ = value;
}
template <class Interface>
void ProgressImpl<Interface>::ScanType(CorvaneCommon::ScanType::Enum value) {
    std::lock_guard<std::mutex> lock(mutex_);
    scanType_ = value;
}
template <class Interface>
void ProgressImpl<Interface>::ObjectPath(const std::wstring& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    objectPath_ = value;
}
template <class Interface>
void ProgressImpl<Interface>::Elapsed(std::uint64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    elapsed_ = value;
}
// Stores any value, even a lower one; RaisePosition is the setter that keeps the position from
// going back.
template <class Interface>
void ProgressImpl<Interface>::Position(double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    position_ = value;
}
template <class Interface>
void ProgressImpl<Interface>::Estimated(std::uint64_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    estimated_ = value;
}
// Both counters change under one lock, but FilesScanned and ThreatsFound lock separately, so a
// reader calling one after the other may still see an update in between.
template <class Interface>
void ProgressImpl<Interface>::Counts(std::uint64_t filesScanned, std::uint64_t threatsFound) {
    std::lock_guard<std::mutex> lock(mutex_);
    filesScanned_ = filesScanned;
    threatsFound_ = threatsFound;
}
template <class Interface>
void ProgressImpl<Interface>::RaisePosition(double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The comparison and the store share one lock, so two threads cannot overwrite a higher value
    // with a lower one. The first value is always taken; after 40, a 35 is ignored and a 42.5 is
    // stored.
    if (!position_ || value > *position_) position_ = value;
}

template <class Interface>
std::vector<CorvaneScannerHistory::PathNotScanned> ProgressImpl<Interface>::PathsNotScanned() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pathsNotScanned_;
}

// Replaces the whole list and adds nothing to the old one. The argument is taken by value, so a
// caller can move its list in without a copy.
template <class Interface>
void ProgressImpl<Interface>::PathsNotScanned(std::vector<CorvaneScannerHistory::PathNotScanned> paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    pathsNotScanned_ = std::move(paths);
}

// The member definitions are visible in this source file only, so the class has to be instantiated
// here for other sources to link against it. Use with another interface needs a line of its own.
template class ProgressImpl<IProgress>;

}  // namespace Detail
}  // namespace CorvaneScanner
