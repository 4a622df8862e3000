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
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace CorvaneScannerHistory {
namespace Detail {

namespace {

// Attribute text in UTF-8. A file name byte that is not UTF-8 (kept in wide text as U+DC80-U+DCFF) becomes
// U+FFFD: written back as the raw byte, it would make the whole document unreadable as UTF-8.
std::string Text(std::wstring text) {
    for (wchar_t& character : text)
        if (character >= 0xDC80 && character <= 0xDCFF) character = 0xFFFD;
    return StringHelper::ToNarrow(text, StringHelper::CodePageUtf8);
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

void Save(const pugi::xml_document& document, const boost::filesystem::path& file) {
    // The service writes where a client asked: a link planted in the file's place is not followed.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't open file. Path: " + file.string(), errno));
    DescriptorWriter writer(descriptor);
    // pugixml's defaults: a tab per level, the declaration with the version alone, UTF-8, line feeds.
    document.save(writer, PUGIXML_TEXT("\t"), pugi::format_default, pugi::encoding_utf8);
    const int closed = ::close(descriptor);
    const int error = writer.Error() != 0 ? writer.Error() : (closed != 0 ? errno : 0);
    if (error != 0)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't write file. Path: " + file.string(), error));
}

}  // namespace

void ExportReport(IReport& report, const boost::filesystem::path& file) {
    pugi::xml_document document;
    pugi::xml_node summary = document.append_child("Summary");

    pugi::xml_node scanInfo = summary.append_child("ScanInfo");
    Attribute(scanInfo, "ScanMode", CorvaneCommon::ScanMode::ToString(report.ScanMode()));
    Attribute(scanInfo, "ScanType", CorvaneCommon::ScanType::ToString(report.ScanType()));
    Attribute(scanInfo, "StartTime", report.StartTime());
    Attribute(scanInfo, "EndTime", report.EndTime());

    pugi::xml_node infectedObjects = summary.append_child("InfectedObjects");
    const boost::intrusive_ptr<IInfectedObjects> collection = report.InfectedObjects();
    IInfectedObjects::Objects objects;
    collection->QueryTotal(0, collection->TotalCount(), objects);
    for (boost::intrusive_ptr<IInfectedObject>& object : objects) {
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

    Save(document, file);
}

}  // namespace Detail
}  // namespace CorvaneScannerHistory
