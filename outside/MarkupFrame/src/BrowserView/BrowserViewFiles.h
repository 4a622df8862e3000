#pragma once

#include <cstddef>
#include <string>

namespace MarkupFrame {
namespace Detail {

// One of the view's own files: the shell page, its script and its stylesheet, compiled into the library so that
// a library never meets the files of another build.
struct BrowserViewFile {
    const char* name;
    const char* contentType;
    const unsigned char* bytes;
    std::size_t size;
};

// The file of that name ("index.html", "view.js", "view.css"), or null.
const BrowserViewFile* FindBrowserViewFile(const std::string& name);

}  // namespace Detail
}  // namespace MarkupFrame
