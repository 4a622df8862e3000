#pragma once

#include "CorvaneScanner/IProgress.h"

#include <boost/optional/optional.hpp>

#include <mutex>
#include <vector>

namespace CorvaneScanner {
namespace Detail {

// The progress of one run. Workers set the object path while the progress thread sets the times and the position
// and receivers read on their own threads; mutex_ guards the values, each access takes it for one value.
template <class Interface>
class ProgressImpl : public Interface {
  public:
    CorvaneCommon::ScanMode::Enum ScanMode() const override;
    CorvaneCommon::ScanType::Enum ScanType() const override;
    std::wstring ObjectPath() const override;
    std::uint64_t Elapsed() const override;
    double Position() const override;
    std::uint64_t Estimated() const override;
    std::uint64_t FilesScanned() const override;
    std::uint64_t ObjectsToClean() const override;
    std::uint64_t ThreatsFound() const override;
    std::vector<CorvaneScannerHistory::PathNotScanned> PathsNotScanned() const override;

    // The module's setters; setting a value marks it set.
    void ScanMode(CorvaneCommon::ScanMode::Enum value);
    void ScanType(CorvaneCommon::ScanType::Enum value);
    void ObjectPath(const std::wstring& value);
    void Elapsed(std::uint64_t value);
    void Position(double value);
    void Estimated(std::uint64_t value);
    void Counts(std::uint64_t filesScanned, std::uint64_t threatsFound);
    void ObjectsToClean(std::uint64_t value);
    void PathsNotScanned(std::vector<CorvaneScannerHistory::PathNotScanned> paths);

    // Sets the position only when it is greater than the one set, so that it never goes back.
    void RaisePosition(double value);

  private:
    mutable std::mutex mutex_;
    boost::optional<std::wstring> objectPath_;
    boost::optional<std::uint64_t> elapsed_;
    boost::optional<double> position_;
    boost::optional<std::uint64_t> estimated_;
    boost::optional<CorvaneCommon::ScanMode::Enum> scanMode_;
    boost::optional<CorvaneCommon::ScanType::Enum> scanType_;
    std::uint64_t filesScanned_ = 0;
    std::uint64_t threatsFound_ = 0;
    std::uint64_t objectsToClean_ = 0;
    std::vector<CorvaneScannerHistory::PathNotScanned> pathsNotScanned_;
};

}  // namespace Detail
}  // namespace CorvaneScanner
