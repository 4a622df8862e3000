#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CorvaneTestSupport {

// A zip archive of the given members, in this order, written through minizip; with a password its members are
// encrypted.
std::string ZipArchive(const std::vector<std::pair<std::string, std::string>>& members,
                       const std::string& password = std::string());
// An e-mail message with a text part and one base64 attachment.
std::string MailWithAttachment(const std::string& attachmentName, const std::string& attachment);

}  // namespace CorvaneTestSupport
