#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

// The library's texts are UTF-16; the suite's wide strings hold code points. A lone surrogate is carried
// unchanged both ways: a file-name byte that is not valid UTF-8 travels as U+DC80-U+DCFF.
std::u16string ToUtf16(const std::wstring& text);
// The text of a buffer: up to its first NUL, and at most its whole length when it holds none.
std::wstring ToWide(const char16_t* buffer, std::size_t capacity);
// A path's bytes, by the suite's lossless conversion.
boost::filesystem::path ToPath(const std::wstring& text);

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
