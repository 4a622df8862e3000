#pragma once

#include <string>

namespace StringHelper {

// A URL as a log line may show it: without its user-info part ("user:password@"), its query and its fragment, which
// may carry credentials or tokens that a log must not keep (logs travel with the feedback upload).
std::string LoggedUrl(const std::string& url);
std::wstring LoggedUrl(const std::wstring& url);

}  // namespace StringHelper
