#include "CorvaneTestSupport/ArchiveSamples.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/transform_width.hpp>

#include <zip.h>
#include <zlib.h>

#include <stdexcept>

namespace CorvaneTestSupport {

namespace {

std::string Base64(const std::string& bytes) {
    using namespace boost::archive::iterators;
    using Encoder = base64_from_binary<transform_width<std::string::const_iterator, 6, 8>>;
    std::string encoded(Encoder(bytes.begin()), Encoder(bytes.end()));
    encoded.append((3 - bytes.size() % 3) % 3, '=');
    std::string lines;
    for (std::size_t i = 0; i < encoded.size(); i += 76) lines += encoded.substr(i, 76) + "\r\n";
    return lines;
}

}  // namespace

std::string ZipArchive(const std::vector<std::pair<std::string, std::string>>& members, const std::string& password) {
    const TemporaryFolder scratch;
    const boost::filesystem::path path = scratch.Path() / "archive.zip";
    zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive) throw std::runtime_error("zipOpen failed");
    for (const auto& [name, content] : members) {
        zip_fileinfo info{};
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
        const int opened = zipOpenNewFileInZip3(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                                Z_DEFAULT_STRATEGY, password.empty() ? nullptr : password.c_str(), crc);
        if (opened != ZIP_OK ||
            zipWriteInFileInZip(archive, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
            zipCloseFileInZip(archive) != ZIP_OK)
            throw std::runtime_error("zip member failed");
    }
    if (zipClose(archive, nullptr) != ZIP_OK) throw std::runtime_error("zipClose failed");
    return ReadFile(path);
}

std::string MailWithAttachment(const std::string& attachmentName, const std::string& attachment) {
    return "From: sender@example.com\r\n"
           "To: receiver@example.com\r\n"
           "Subject: the report\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"part-boundary\"\r\n"
           "\r\n"
           "--part-boundary\r\n"
           "Content-Type: text/plain; charset=us-ascii\r\n"
           "\r\n"
           "The report is attached.\r\n"
           "--part-boundary\r\n"
           "Content-Type: application/octet-stream; name=\"" +
           attachmentName +
           "\"\r\n"
           "Content-Disposition: attachment; filename=\"" +
           attachmentName +
           "\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "\r\n" +
           Base64(attachment) + "--part-boundary--\r\n";
}

}  // namespace CorvaneTestSupport
