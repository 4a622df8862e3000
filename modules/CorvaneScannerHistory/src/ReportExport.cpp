#include "ReportExport.h"

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "ExceptionHelper/Exception.h"
#include "StringHelper/StringHelper.h"

#include <pugixml.hpp>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace CorvaneScannerHistory {
namespace Detail {

namespace {

// Private-use characters that stand for what XML 1.0 cannot carry, so the text can be read back exactly: a
// control character other than tab, line feed and carriage return becomes U+E000 plus its code, a file name byte
// that is not UTF-8 (kept in wide text as U+DC80-U+DCFF) U+E000 plus the byte, U+FFFE and U+FFFF become U+E07E
// and U+E07F, and a character of the range U+E000-U+E0FF itself is written after U+E020. Any other unpaired
// surrogate (the lossless conversion never makes one) becomes U+FFFD.
constexpr wchar_t EscapeBase = 0xE000;
constexpr wchar_t EscapeLiteral = 0xE020;

std::string Text(const std::wstring& text) {
    std::wstring carried;
    carried.reserve(text.size());
    for (const wchar_t character : text) {
        const auto code = static_cast<std::uint32_t>(character);
        if (code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D)
            carried += static_cast<wchar_t>(EscapeBase + code);
        else if (code >= 0xDC80 && code <= 0xDCFF)
            carried += static_cast<wchar_t>(EscapeBase + (code - 0xDC00));
        else if (code >= 0xD800 && code <= 0xDFFF)
            carried += static_cast<wchar_t>(0xFFFD);
        else if (code == 0xFFFE || code == 0xFFFF)
            carried += static_cast<wchar_t>(EscapeBase + 0x80 - 2 + (code - 0xFFFE));
        else if (code >= 0xE000 && code <= 0xE0FF)
            carried += std::wstring{EscapeLiteral, character};
        else
            carried += character;
    }
    return StringHelper::ToNarrow(carried, StringHelper::CodePageUtf8);
}

void Attribute(pugi::xml_node& element, const char* name, const std::wstring& value) {
    element.append_attribute(name).set_value(Text(value).c_str());
}

// Writes to a descriptor and remembers the first failure, which pugixml's writer interface cannot report.
class DescriptorWriter : public pugi::xml_writer {
  public:
    explicit DescriptorWriter(int descriptor) : descriptor_(descriptor) {}

    void write(const void* data, size_t size) override {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0 && error_ == 0) {
            const ssize_t written = ::write(descriptor_, bytes, size);
            if (written < 0) {
                if (errno != EINTR) error_ = errno;
                continue;
            }
            bytes += written;
            size -= static_cast<size_t>(written);
        }
    }

    int Error() const { return error_; }

  private:
    const int descriptor_;
    int error_ = 0;
};

[[noreturn]] void Fail(const char* what, const boost::filesystem::path& file, int error) {
    BOOST_THROW_EXCEPTION(ExceptionHelper::Windows(std::string(what) + file.string(), error));
}

// The document goes into a new file beside the destination, is flushed to disk, and only then takes the
// destination's name: a full disk or a failed write leaves the file that was there as it was, never empty or
// cut short. The new file is made with O_EXCL, so nothing is written through a link planted in its place; a
// link in the destination's place is refused.
void Save(const pugi::xml_document& document, const boost::filesystem::path& file) {
    struct stat existing {};
    if (::lstat(file.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
        Fail("Couldn't open file. Path: ", file, ELOOP);
    const boost::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) Fail("Couldn't open file. Path: ", file, errno);
    DescriptorWriter writer(descriptor);
    // pugixml's defaults: a tab per level, the declaration with the version alone, UTF-8, line feeds.
    document.save(writer, PUGIXML_TEXT("\t"), pugi::format_default, pugi::encoding_utf8);
    int error = writer.Error();
    if (error == 0 && ::fchmod(descriptor, 0644) != 0) error = errno;
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail("Couldn't write file. Path: ", file, error);
    }
}

}  // namespace

void ExportReport(IReport& report, const boost::filesystem::path& file,
                  const std::function<bool(IInfectedObject&)>& shown) {
    pugi::xml_document document;
    pugi::xml_node summary = document.append_child("Summary");

    pugi::xml_node scanInfo = summary.append_child("ScanInfo");
    Attribute(scanInfo, "ScanMode", CorvaneCommon::ScanMode::ToEnglishString(report.ScanMode()));
    Attribute(scanInfo, "ScanType", CorvaneCommon::ScanType::ToEnglishString(report.ScanType()));
    Attribute(scanInfo, "StartTime", report.StartTime());
    Attribute(scanInfo, "EndTime", report.EndTime());

    pugi::xml_node infectedObjects = summary.append_child("InfectedObjects");
    const boost::intrusive_ptr<IInfectedObjects> collection = report.InfectedObjects();
    IInfectedObjects::Objects objects;
    collection->QueryTotal(0, collection->TotalCount(), objects);
    std::uint64_t notShown = 0;
    for (boost::intrusive_ptr<IInfectedObject>& object : objects) {
        if (shown && !shown(*object)) {
            ++notShown;
            object.reset();
            continue;
        }
        pugi::xml_node element = infectedObjects.append_child("InfectedObject");
        Attribute(element, "ObjectType", CorvaneAntiMalwareEngine::ObjectType::ToString(object->ObjectType()));
        Attribute(element, "ObjectPath", object->ObjectPath());
        Attribute(element, "ParentContainers", object->ParentContainers());
        Attribute(element, "InnerObject", object->InnerObject());
        Attribute(element, "ObjectStatus", CorvaneAntiMalwareEngine::ObjectStatus::ToString(object->ObjectStatus()));
        Attribute(element, "ThreatType", CorvaneAntiMalwareEngine::ThreatType::ToString(object->ThreatType()));
        Attribute(element, "ThreatName", object->ThreatName());
        object.reset();
    }
    if (notShown != 0) infectedObjects.append_attribute("NotShown").set_value(std::to_string(notShown).c_str());

    Save(document, file);
}

}  // namespace Detail
}  // namespace CorvaneScannerHistory
