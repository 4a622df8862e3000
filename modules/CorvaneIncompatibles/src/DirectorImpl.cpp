/*
 * Lists the installed products that conflict with the suite by loading a detection library and
 * walking its enumeration once, while the director is constructed. The candidate folders are tried
 * in order, and the first whose library starts and can be walked ends the search. A standard
 * exception from one folder is logged and the next folder tried, so a missing library does not
 * stop the director from being made. The products hold copies of the library's texts, so Count and
 * Item read only the finished list.
 */
#include "DirectorImpl.h"

#include "ExceptionHelper/Exception.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <exception>
#include <stdexcept>
#include <utility>

namespace CorvaneIncompatibles {
namespace Detail {

// Compared with the whole first text, case included, so a longer name that merely contains it
// stays in the list.
const wchar_t* const ExcludedProductName = L"McAfee";

namespace {

const wchar_t* const Component = L"CorvaneOemUninstaller";
const char16_t* const InitialisationText = u"Corvane";

// The library may leave a text null; it becomes an empty string.
std::wstring Text(const char16_t* text) { return text ? StringHelper::FromUtf16(text) : std::wstring(); }

// Call it only from inside a catch block, as it describes the exception being handled at that
// moment.
void LogCurrentException(std::uint32_t level) {
    CORVANE_LOG(Component, level, StringHelper::ToWide(boost::current_exception_diagnostic_information()));
}

}  // namespace

IncompatibleImpl::IncompatibleImpl(std::wstring text1, std::wstring text2, std::wstring text3, std::int32_t number)
    : text1_(std::move(text1)), text2_(std::move(text2)), text3_(std::move(text3)), number_(number) {}

// The program's own folder comes first and so wins over the engine's. That one is found two levels
// up: from /opt/a/b the path becomes /opt/Antimalware Engine/3.0.129.0. If it cannot be worked
// out, the first candidate still stands.
std::vector<boost::filesystem::path> DirectorImpl::DefaultCandidates() {
    std::vector<boost::filesystem::path> candidates;
    const boost::filesystem::path program = ProcessHelper::Process::ExecutablePath().parent_path();
    candidates.push_back(program);
    try {
        candidates.push_back(
            boost::filesystem::absolute(program / ".." / ".." / "Antimalware Engine" / "3.0.129.0").lexically_normal());
    } catch (const std::exception&) {
        LogCurrentException(Logger::LevelInfo);
    }
    return candidates;
}

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                           const std::vector<boost::filesystem::path>& candidates)
    : parameters_(std::move(parameters)) {
    InitIncompatibles(candidates);
}

DirectorImpl::~DirectorImpl() {
    // The products hold copies of the vendor's texts: they may go before or after the library.
    list_.clear();
    library_.reset();
}

std::uint64_t DirectorImpl::Count() const { return list_.size(); }

boost::intrusive_ptr<IIncompatible> DirectorImpl::Item(std::uint64_t index) const {
    // The index is compared at its full 64 bits before it is narrowed, so a huge value cannot wrap
    // round to a valid position. An empty list refuses every index.
    if (index >= list_.size()) throw std::out_of_range("no incompatible product at index " + std::to_string(index));
    return list_[static_cast<std::size_t>(index)];
}

void DirectorImpl::InitIncompatibles(const std::vector<boost::filesystem::path>& candidates) {
    try {
        for (const boost::filesystem::path& folder : candidates) {
            try {
                InitBdOemLibrary(folder);
                LoadIncompatibles(folder);
                // A library that worked but found nothing also ends the search, so an empty list
                // does not lead on to the next folder.
                return;
            } catch (const std::exception&) {
                LogCurrentException(Logger::LevelError);
            }
        }
    } catch (const std::exception&) {
        LogCurrentException(Logger::LevelError);
    }
}

void DirectorImpl::InitBdOemLibrary(const boost::filesystem::path& folder) {
    library_.reset();
    // Clears the function pointers left by an earlier candidate, which point into a library that
    // has just been let go.
    api_ = OemUninstallApi{};
    library_ = boost::make_shared<DllHelper::Dll>(folder / "OEMUninstall.dll");
    const DllHelper::Detail::DllFunction<OemUninstallInit_t, 1> init(library_, "oemuninstall_init");
    // Set before the call, because init is handed the table with the version already in it.
    api_.version = 1;
    const int32_t result = init(reinterpret_cast<const oem_char16_t*>(InitialisationText), &api_);
    if (result != OEM_UNINSTALL_OK)
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't init oem uninstall. Error: " + std::to_string(result)));
    // A table the library left incomplete is not called into.
    if (!api_.openEnumeration || !api_.nextProduct || !api_.freeProduct || !api_.closeEnumeration)
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't init oem uninstall. Error: the table is incomplete"));
}

void DirectorImpl::LoadIncompatibles(const boost::filesystem::path& folder) {
    const std::u16string description = StringHelper::ToUtf16(StringHelper::ToWide((folder / "detection.xml").string()));
    void* enumeration = nullptr;
    const int32_t opened =
        api_.openEnumeration(reinterpret_cast<const oem_char16_t*>(description.c_str()), &enumeration);
    if (opened != OEM_UNINSTALL_OK)
        BOOST_THROW_EXCEPTION(
            ExceptionHelper::Exception("Couldn't get product enum. Error: " + std::to_string(opened)));
    // Counts every step, with empty records and the excluded product among them, so a library that
    // never reports its end is still cut off at MaxProducts.
    for (std::size_t walked = 0;; ++walked) {
        if (walked == MaxProducts) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"The product enumeration did not end after " << MaxProducts << L" products; it is cut there");
            break;
        }
        OemProduct* record = nullptr;
        const int32_t next = api_.nextProduct(enumeration, &record);
        if (next == OEM_UNINSTALL_NO_MORE) break;
        if (next != OEM_UNINSTALL_OK) {
            CORVANE_LOG(Component, Logger::LevelError,
                        L"Couldn't get the next product. Error: " << next << L"; the products read so far are kept");
            break;
        }
        // Success without a record is passed over; there is nothing to copy or to free.
        if (!record) continue;
        try {
            // The texts are copied here, since the record goes back to the library at the end of
            // this step.
            const boost::intrusive_ptr<IIncompatible> product = DllHelper::Create<IncompatibleImpl>(
                Text(reinterpret_cast<const char16_t*>(record->text1)),
                Text(reinterpret_cast<const char16_t*>(record->text2)),
                Text(reinterpret_cast<const char16_t*>(record->text3)), record->number);
            if (product->Text1() != ExcludedProductName) list_.push_back(product);
        } catch (...) {
            // The record and the enumeration belong to the library and have no owner that would
            // free them, so both are given back before the exception goes on.
            api_.freeProduct(record);
            api_.closeEnumeration(enumeration);
            throw;
        }
        api_.freeProduct(record);
    }
    // The normal end, an error from the library and the cut at MaxProducts all leave the loop by
    // break and close the enumeration here.
    api_.closeEnumeration(enumeration);
}

}  // namespace Detail
}  // namespace CorvaneIncompatibles
