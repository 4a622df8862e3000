#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace CorvaneUpdaterKernel {

// The values a distribution partner leaves in the data folder's Options/Partner.xml: `value` elements anywhere in
// the document, each with a `name` (the key) and a `data` attribute. Read afresh on every call.
class PartnerParametersReader {
  public:
    // The `data` of the first `value` element named `key`, in document order; empty when the file, the element or
    // the attribute is missing or the file cannot be read. A missing file and exceptions are logged at 4000, a
    // malformed file is not. Never throws.
    static std::wstring Get(const std::wstring& key);

    static boost::filesystem::path FilePath();
};

}  // namespace CorvaneUpdaterKernel
