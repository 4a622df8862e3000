#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneCommon {

// The maker's name as its signing certificate carries it, in lower case: fixed when the product is built.
std::wstring PublisherName();

// Whether the file's signature verifies and its signer, lower-cased with the global locale, is the maker.
// Never throws.
bool IsSignatureValid(const boost::filesystem::path& file);

// The same for a file the caller holds open: the bytes read through the descriptor are what is verified, so
// the caller can go on to use exactly the file that was checked. Never throws.
bool IsSignatureValid(int descriptor, const boost::filesystem::path& file);

}  // namespace CorvaneCommon
