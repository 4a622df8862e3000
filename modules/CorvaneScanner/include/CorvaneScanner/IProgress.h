#pragma once

#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneCommon/Visibility.h"
#include "CorvaneScannerHistory/ScanCoverage.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneScanner {

// The progress of one scan or clean run. The run makes one object and passes the same one with every progress
// signal, so a receiver reads the values current when it reads them; two values read one after the other may
// come from different moments. Any thread may read at any time.
//
// A getter throws ExceptionHelper::Exception ("No scan mode", "No scan type", "No object path", "No elapsed",
// "No position", "No estimated") when the run has not set its value yet; a run sets all six before it first
// signals the object.
class CORVANE_VISIBLE IProgress : public DllHelper::IDllObject {
  public:
    virtual CorvaneCommon::ScanMode::Enum ScanMode() const = 0;
    virtual CorvaneCommon::ScanType::Enum ScanType() const = 0;
    // A copy: the object the engine is examining now.
    virtual std::wstring ObjectPath() const = 0;
    // Whole seconds the run has run, paused time left out.
    virtual std::uint64_t Elapsed() const = 0;
    // Percent done, 0 to 100; never decreases during a scan.
    virtual double Position() const = 0;
    // Whole seconds still to go.
    virtual std::uint64_t Estimated() const = 0;
    // The files the run has finished with and the threats it has recorded; 0 until the run counts them, never an
    // exception. A clean counts the objects it has done in FilesScanned and no threats.
    virtual std::uint64_t FilesScanned() const = 0;
    virtual std::uint64_t ThreatsFound() const = 0;
    // The paths the run was asked for and does not scan, with why: known from its start, never an exception.
    virtual std::vector<CorvaneScannerHistory::PathNotScanned> PathsNotScanned() const { return {}; }
    // The objects a clean has to deal with in all (those done among them); 0 for a scan.
    virtual std::uint64_t ObjectsToClean() const { return 0; }
};

typedef boost::intrusive_ptr<IProgress> IProgressPtr;

}  // namespace CorvaneScanner
