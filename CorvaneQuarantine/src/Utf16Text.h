#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneQuarantine {
namespace Detail {

// The store's texts are UTF-16; the suite's wide strings hold code points. Code points above U+FFFF become
// surrogate pairs and pairs become code points again. A lone surrogate is carried unchanged both ways: a
// file-name byte that is not valid UTF-8 travels as U+DC80-U+DCFF, and such a file must still be quarantined and
// restored under its own name.
std::u16string ToUtf16(const std::wstring& text);
std::u16string ToUtf16(const boost::filesystem::path& path);
// A null text is empty.
std::wstring ToWide(const char16_t* text);
// A path's bytes, by the suite's lossless conversion.
boost::filesystem::path ToPath(const std::wstring& text);
std::wstring ToWide(const boost::filesystem::path& path);

}  // namespace Detail
}  // namespace CorvaneQuarantine
