#pragma once

#include <cstdint>
#include <string>

namespace CorvaneTestSupport {

// The EICAR test file, put together at run time so that no file of the repository is a detectable sample.
std::string Eicar();
// The bytes in lower-case hexadecimal, and their MD5 digest so.
std::string Hex(const std::string& bytes);
std::string Md5Hex(const std::string& bytes);
// The signature line ("<md5>:<size>:Corvane.Test.Eicar") that detects Eicar() by its hash, as a ".hdb" file holds
// it, with its line feed.
std::string EicarHashSignature();
// The beginning of a 64-bit x86 Linux program of `size` bytes (at least 4 KiB): its ELF header and one loadable
// segment, with its section table at its very end. What follows the header is the caller's (zeros will do): the
// program is whole only at its full size, and the engine finds one cut short of its section table broken.
std::string ProgramHeader(std::uint64_t size);

}  // namespace CorvaneTestSupport
