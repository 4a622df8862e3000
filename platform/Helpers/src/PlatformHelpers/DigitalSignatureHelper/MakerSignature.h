#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace DigitalSignatureHelper {

// The maker's publisher name, lower-case (the build's CORVANE_PUBLISHER_NAME setting).
std::wstring MakerPublisherName();

// Whether the file, open for reading, carries a trusted signature whose signer is the maker: the maker's own
// signed files are never reported. The bytes checked are those of the open file, read from its start (the
// descriptor's offset moves). Never throws: any failure counts as not signed by the maker.
bool IsSignedByMaker(int descriptor, const boost::filesystem::path& file);

}  // namespace DigitalSignatureHelper
