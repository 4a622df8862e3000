#pragma once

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

}  // namespace CorvaneTestSupport
