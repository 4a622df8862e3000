/*
 * Drives one scan of the rootkit library from its options to its results. Run sends the switches
 * and paths, starts the scan, polls until the library reports the end and then walks the hidden
 * files and the hidden processes. Both walks share one template, and a small record type tells it
 * which fields hold the texts and sizes. Each public operation first turns the weak library
 * reference into a strong one, which keeps the library loaded for the length of the call. Errors
 * up to the end of polling reach the caller of Run, while standard exceptions during a listing are
 * logged and end only that listing.
 */
#include "ScannerImpl.h"

#include "DllHelper/DllObject.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "ProgressImpl.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/path.hpp>

#include <cstring>
#include <vector>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneAntiRootkitEngine";

const std::int32_t FileScanStatusScanning = RKAPI_STATUS_SCANNING_FILES;
const std::int32_t ProcessScanStatusScanning = RKAPI_STATUS_SCANNING_PROCESSES;

std::string FunctionName(const char* function) {
    return std::string("CorvaneAntiRootkitEngine::Detail::ScannerImpl<struct CorvaneAntiRootkitEngine::IScanner>::") +
           function;
}

// Call it only inside a catch block, since it describes the exception being handled.
void LogCurrentException(const char* function) {
    CORVANE_LOG_FUNCTION(Component, FunctionName(function), Logger::LevelError,
                         StringHelper::ToWide(boost::current_exception_diagnostic_information()));
}

// Where each kind of hidden record keeps its two texts and their sizes.
struct HiddenFileRecord {
    typedef RKAPI_HIDDEN_FILE_DATA Data;
    // The accessors return references so that the walk can put its own buffers into the record and
    // TextBuffer can correct a size in place.
    static char16_t*& First(Data& data) { return data.name; }
    static char16_t*& Second(Data& data) { return data.path; }
    static std::int32_t& FirstSize(Data& data) { return data.nameSize; }
    static std::int32_t& SecondSize(Data& data) { return data.pathSize; }
};

struct HiddenProcessRecord {
    typedef RKAPI_HIDDEN_PROCESS_DATA Data;
    static char16_t*& First(Data& data) { return data.imagePath; }
    static char16_t*& Second(Data& data) { return data.imageLink; }
    static std::int32_t& FirstSize(Data& data) { return data.imagePathSize; }
    static std::int32_t& SecondSize(Data& data) { return data.imageLinkSize; }
};

// One text buffer of the fill call. A size the library reported out of range gets a buffer of no room (the
// size handed back is 0), so the library can still move past the entry without anything being allocated for it.
class TextBuffer {
  public:
    TextBuffer(std::int32_t& size, std::int32_t most) {
        // Changes the caller's size as well as its own state: -5 is out of range, so the record
        // goes back to the library with 0. A size of 7 bytes is in range and gets (7 + 1) / 2 = 4
        // units; a size of 0 gets 1 unit.
        valid_ = size >= 0 && size <= most;
        if (!valid_) size = 0;
        // Rounded up, so an odd byte count still fits, and never empty, so the pointer is never null.
        units_.assign(std::max<std::size_t>(1, (static_cast<std::size_t>(size) + 1) / sizeof(char16_t)), u'\0');
    }

    bool Valid() const { return valid_; }
    char16_t* Data() { return units_.data(); }
    std::wstring Text() const { return StringHelper::FromUtf16(units_.data(), units_.size()); }

  private:
    bool valid_ = false;
    std::vector<char16_t> units_;
};

}  // namespace

template <class Interface>
ScannerImpl<Interface>::ScannerImpl(const LibraryPtr& library, PollWait pollWait)
    : library_(library), pollWait_(std::move(pollWait)) {
    // Takes the strong reference from the member just set, so a library already gone fails here,
    // before any context is made.
    Init(DllHelper::Converter::SharedFromWeak(library_));
}

template <class Interface>
ScannerImpl<Interface>::~ScannerImpl() = default;

template <class Interface>
void ScannerImpl<Interface>::Init(const LibraryPtr& library) {
    const EntryPoint<rkAPI_InitScanEngines_t> initScanEngines(library, "rkAPI_InitScanEngines");
    void* context = initScanEngines();
    if (!context) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't init bd rootkit scanner"));
    // The context is given back through a library that may be gone by then: without it there is nothing to give
    // back to, and that is only logged.
    const LibraryWeakPtr weak = library_;
    // The context gets its owner before the options and signals are created, so if either creation
    // throws, the context is still given back. The deleter captures its own weak reference instead
    // of the scanner, and catches errors because it normally runs during destruction.
    context_.reset(context, [weak](void* ended) {
        try {
            const EntryPoint<rkAPI_UninitScanEngines_t> uninitScanEngines(DllHelper::Converter::SharedFromWeak(weak),
                                                                          "rkAPI_UninitScanEngines");
            uninitScanEngines(ended);
        } catch (const std::exception&) {
            LogCurrentException("Init");
        }
    });
    options_ = DllHelper::Create<OptionsImpl<IOptions>>();
    signals_ = DllHelper::Create<SignalsImpl<ISignals>>();
}

template <class Interface>
boost::intrusive_ptr<IOptions> ScannerImpl<Interface>::Options() {
    // Like every operation, it fails once the library is gone: the scanner is of no use any more.
    DllHelper::Converter::SharedFromWeak(library_);
    return options_;
}

template <class Interface>
boost::intrusive_ptr<ISignals> ScannerImpl<Interface>::Signals() {
    DllHelper::Converter::SharedFromWeak(library_);
    return signals_;
}

template <class Interface>
void ScannerImpl<Interface>::Run() {
    // Held until Run returns, so the library is not unloaded in the middle of polling or listing.
    const LibraryPtr library = DllHelper::Converter::SharedFromWeak(library_);
    SetOptions(library);
    Scan(library);
}

template <class Interface>
void ScannerImpl<Interface>::Stop() {
    const LibraryPtr library = DllHelper::Converter::SharedFromWeak(library_);
    stopScan_.Get(library)(context_.get());
}

template <class Interface>
void ScannerImpl<Interface>::Pause() {
    const LibraryPtr library = DllHelper::Converter::SharedFromWeak(library_);
    // Pause and Resume use the same entry point; the last argument is 1 to pause and 0 to resume.
    pauseScan_.Get(library)(context_.get(), 1);
}

template <class Interface>
void ScannerImpl<Interface>::Resume() {
    const LibraryPtr library = DllHelper::Converter::SharedFromWeak(library_);
    pauseScan_.Get(library)(context_.get(), 0);
}

template <class Interface>
void ScannerImpl<Interface>::SetOptions(const LibraryPtr& library) {
    const auto& setScanOptions = setScanOptions_.Get(library);
    // The standard option is always included; with files on and processes off the mask is STANDARD
    // | FILES. Both getters throw on an unset switch before the library is called, so it never
    // receives a partial choice.
    std::uint32_t mask = RKAPI_SCAN_OPTION_STANDARD;
    if (options_->ScanFiles()) mask |= RKAPI_SCAN_OPTION_FILES;
    if (options_->ScanProcesses()) mask |= RKAPI_SCAN_OPTION_PROCESSES;
    if (setScanOptions(context_.get(), mask) != RKAPI_SUCCESS)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't set rootkit scan options"));

    const auto& addFileScanPath = addFileScanPath_.Get(library);
    // An empty list adds nothing. A refused path throws at once, which leaves the earlier paths
    // added and the scan not started.
    for (const std::wstring& path : options_->ScanPaths()) {
        const std::u16string text = StringHelper::ToUtf16(path);
        if (addFileScanPath(context_.get(), text.c_str()) != RKAPI_SUCCESS)
            BOOST_THROW_EXCEPTION(
                ExceptionHelper::Exception("Couldn't add rootkit scan path. Path:" + StringHelper::ToNarrow(path)));
    }
}

template <class Interface>
void ScannerImpl<Interface>::Scan(const LibraryPtr& library) {
    if (startScan_.Get(library)(context_.get()) != RKAPI_SUCCESS)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't start rootkit scan"));

    const auto& isScanFinished = isScanFinished_.Get(library);
    // A scan already finished at the first check raises no progress and goes straight to the
    // listings.
    while (isScanFinished(context_.get()) == 0) {
        const std::int32_t fileStatus = getFileScanStatus_.Get(library)(context_.get());
        const std::int32_t processStatus = getProcessScanStatus_.Get(library)(context_.get());
        // One active check is enough to report progress. When neither is at work the loop still
        // waits and polls again.
        if (fileStatus == FileScanStatusScanning || processStatus == ProcessScanStatusScanning) {
            RKAPI_SCAN_STATISTICS statistics;
            // Cleared first, so the fields hold zeros rather than stack contents if the library
            // leaves some unfilled.
            std::memset(&statistics, 0, sizeof(statistics));
            getStatistics_.Get(library)(context_.get(), &statistics);
            // The object's bytes, by the suite's lossless conversion.
            const boost::filesystem::path current(StringHelper::ToNarrow(
                StringHelper::FromUtf16(statistics.currentObject, sizeof(statistics.currentObject) / 2)));
            signals_->RaiseProgressChanged(DllHelper::Create<ProgressImpl<IProgress>>(current));
        }
        // Waits on every round, with or without progress, so that the loop does not spin.
        pollWait_();
    }
    // Each listing handles its own standard exceptions, so a failed file listing does not keep the
    // processes from being listed.
    ListHiddenFiles(library);
    ListHiddenProcesses(library);
}

template <class Interface>
void ScannerImpl<Interface>::ListHiddenFiles(const LibraryPtr& library) {
    try {
        void* list = getHandleToHiddenFileList_.Get(library)(context_.get());
        // No list handle means nothing to report: no signal is raised and nothing is logged.
        if (!list) return;
        const auto& next = getNextHiddenFile_.Get(library);
        // An exception thrown by a slot also passes through this call to the handler below, so it
        // ends the file listing but not Run.
        ListHidden<HiddenFileRecord>(
            list, next,
            [this](const std::wstring& first, const std::wstring& second, bool* stop) {
                signals_->RaiseHiddenFileFound(first, second, stop);
            },
            "ListHiddenFiles");
    } catch (const std::exception&) {
        LogCurrentException("ListHiddenFiles");
    }
}

template <class Interface>
void ScannerImpl<Interface>::ListHiddenProcesses(const LibraryPtr& library) {
    try {
        void* list = getHandleToHiddenProcessList_.Get(library)(context_.get());
        if (!list) return;
        const auto& next = getNextHiddenProcess_.Get(library);
        ListHidden<HiddenProcessRecord>(
            list, next,
            [this](const std::wstring& first, const std::wstring& second, bool* stop) {
                signals_->RaiseHiddenProcessFound(first, second, stop);
            },
            "ListHiddenProcesses");
    } catch (const std::exception&) {
        LogCurrentException("ListHiddenProcesses");
    }
}

template <class Interface>
template <class Record, class Next, class Raise>
void ScannerImpl<Interface>::ListHidden(void* list, const Next& next, const Raise& raise, const char* function) {
    // Local to one walk, so a slot that stops the file listing does not stop the process listing.
    bool stop = false;
    std::size_t entries = 0;
    std::size_t callsWithoutEntry = 0;
    std::int32_t result = RKAPI_SUCCESS;
    do {
        typename Record::Data data;
        // A cleared record offers no buffers and sizes of 0, so the first call can only ask how
        // much room the next entry needs.
        std::memset(&data, 0, sizeof(data));
        result = next(&list, &data);
        bool entry = false;
        if (result == RKAPI_MORE_DATA) {
            // Copied before the buffers are built, because TextBuffer overwrites a size that is
            // out of range and the log line has to show the reported one.
            const std::int32_t firstSize = Record::FirstSize(data);
            const std::int32_t secondSize = Record::SecondSize(data);
            TextBuffer first(Record::FirstSize(data), MostTextBytes);
            TextBuffer second(Record::SecondSize(data), MostTextBytes);
            Record::First(data) = first.Data();
            Record::Second(data) = second.Data();
            // The second call fills the buffers and takes the entry. It is made even when a size
            // was refused, so that the walk gets past that entry. Its result replaces the first
            // one and decides whether the loop goes on.
            result = next(&list, &data);
            if (result == RKAPI_SUCCESS) {
                entry = true;
                // Skipped entries count too, so a list full of damaged entries still reaches the
                // limit.
                ++entries;
                if (first.Valid() && second.Valid())
                    raise(first.Text(), second.Text(), &stop);
                else
                    CORVANE_LOG_FUNCTION(Component, FunctionName(function), Logger::LevelError,
                                         L"Skipped a hidden entry whose text sizes are out of range. first="
                                             << firstSize << L" second=" << secondSize);
            }
        }
        // Any entry resets the count: 999 empty rounds and then an entry start again from 0, while
        // the 1000th empty round in a row ends the walk. One round may make two library calls but
        // counts once.
        callsWithoutEntry = entry ? 0 : callsWithoutEntry + 1;
        if (callsWithoutEntry >= MostCallsWithoutEntry) {
            CORVANE_LOG_FUNCTION(Component, FunctionName(function), Logger::LevelError,
                                 L"Hidden list ended: no entry in " << callsWithoutEntry << L" calls");
            return;
        }
        // Checked after the entry was handled, so entry number 100000 is still reported before the
        // walk ends.
        if (entries >= MostHiddenEntries) {
            CORVANE_LOG_FUNCTION(Component, FunctionName(function), Logger::LevelError,
                                 L"Hidden list ended after " << entries << L" entries");
            return;
        }
    } while (result >= 0 && !stop);
}

// The member definitions are in this source file, so the class is instantiated here for the code
// that sees only the header.
template class ScannerImpl<IScanner>;

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
