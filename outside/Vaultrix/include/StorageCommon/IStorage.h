#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <string>

namespace StorageCommon {

// One skin: the files its pages, styles and message catalogues are made of, named by paths relative to the
// skin ("Loading.htm", "locale/ru/LC_MESSAGES/CorvaneDesktop.mo"; "/" or "\" between the parts). The storage
// library makes it and destroys it; holders must release it while that library is loaded. Every operation may
// be called from any thread.
class CORVANE_VISIBLE IStorage : public DllHelper::IDllObject {
  public:
    // The name the skin was opened by ("CorvaneDesktopDefaultSkin.dll").
    virtual std::wstring Name() = 0;
    // True when the skin holds a plain file of that name. A name that leaves the skin is never found.
    virtual bool Exists(const std::wstring& path) = 0;
    // The file's bytes. Throws ExceptionHelper::Windows naming the skin and the file when it cannot be read
    // (missing, not a plain file, larger than 16 MiB, or a name that leaves the skin).
    virtual std::string Read(const std::wstring& path) = 0;
};

}  // namespace StorageCommon
