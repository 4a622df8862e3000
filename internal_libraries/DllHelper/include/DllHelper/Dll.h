#pragma once

#include "ExceptionHelper/Exception.h"
#include "PlatformHelpers/ProcessHelper/Process.h"

#include <boost/exception/info.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <utility>

namespace DllHelper {

struct DllTag {};
struct ConverterTag {};

// What the loader said when a library could not be loaded or unloaded.
typedef boost::error_info<struct TagLoaderMessage, std::string> LoaderMessage;

// The file of a library the suite names "X.dll": "libX.so". Other names stay as they are. This is the only
// place a library's file name is spelled differently from the suite's name.
inline boost::filesystem::path LibraryFileName(const boost::filesystem::path& name) {
    const std::string file = name.filename().string();
    const std::string suffix = ".dll";
    if (file.size() > suffix.size()) {
        std::string tail = file.substr(file.size() - suffix.size());
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == suffix) {
            const std::string mapped = "lib" + file.substr(0, file.size() - suffix.size()) + ".so";
            return name.has_parent_path() ? name.parent_path() / mapped : boost::filesystem::path(mapped);
        }
    }
    return name;
}

// Where a library the suite names is loaded from: a bare name is looked for in the running program's own
// folder only, never along the loader's search path.
inline boost::filesystem::path LibraryPath(const boost::filesystem::path& name) {
    const boost::filesystem::path file = LibraryFileName(name);
    if (file.has_parent_path()) return file;
    return ProcessHelper::Process::ExecutablePath().parent_path() / file;
}

namespace Detail {

// One loaded library, unloaded when its last holder lets go. Objects it made must be gone by then.
template <class Tag>
class Dll {
  public:
    explicit Dll(const boost::filesystem::path& path) : path_(LibraryPath(path)) {
        handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* reason = ::dlerror();
            struct stat status {};
            const int error = ::stat(path_.c_str(), &status) == 0 ? ENOEXEC : ENOENT;
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(path_.string(), error)
                                  << LoaderMessage(reason ? reason : "unknown loader failure"));
        }
    }

    ~Dll() {
        if (handle_) {
            // A failed unload must never leave the destructor; the library simply stays mapped.
            ::dlclose(handle_);
            handle_ = nullptr;
        }
    }

    Dll(const Dll&) = delete;
    Dll& operator=(const Dll&) = delete;

    void* Handle() const { return handle_; }
    const boost::filesystem::path& Path() const { return path_; }

  private:
    boost::filesystem::path path_;
    void* handle_ = nullptr;
};

template <class Signature, int PointerForm = 0>
class DllFunction;

// One entry point bound by name to a fixed signature. It does not keep the library loaded: some other
// holder must, for as long as the entry point is called.
template <class Result, class... Arguments>
class DllFunction<Result(Arguments...), 0> {
  public:
    typedef Result (*Pointer)(Arguments...);

    DllFunction(boost::shared_ptr<Dll<DllTag>> dll, const std::string& name) {
        if (!dll) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception(name));
        ::dlerror();
        entry_ = reinterpret_cast<Pointer>(::dlsym(dll->Handle(), name.c_str()));
        if (!entry_) {
            const char* reason = ::dlerror();
            BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(name, ENOENT)
                                  << LoaderMessage(reason ? reason : "no such entry point"));
        }
    }

    Result operator()(Arguments... arguments) const { return entry_(std::forward<Arguments>(arguments)...); }

  private:
    Pointer entry_ = nullptr;
};

// The same, for callers that name the entry point's type as a pointer to function.
template <class Result, class... Arguments>
class DllFunction<Result (*)(Arguments...), 1> : public DllFunction<Result(Arguments...), 0> {
  public:
    using DllFunction<Result(Arguments...), 0>::DllFunction;
};

template <class Tag>
struct ConverterImpl {
    // A strong holder of a library that only a weak one was kept of.
    static boost::shared_ptr<Dll<DllTag>> SharedFromWeak(const boost::weak_ptr<Dll<DllTag>>& weak) {
        boost::shared_ptr<Dll<DllTag>> strong = weak.lock();
        if (!strong) BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("Couldn't create dll shared ptr from weak ptr"));
        return strong;
    }
};

}  // namespace Detail

typedef Detail::Dll<DllTag> Dll;
typedef Detail::ConverterImpl<ConverterTag> Converter;

}  // namespace DllHelper
