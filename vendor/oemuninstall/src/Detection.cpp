#include "Detection.h"

#include "StringHelper/StringHelper.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OemUninstall {

namespace {

const char* const DefaultStatusFile = "/var/lib/dpkg/status";

// The files are read by the root service: never through a link at their own name, only regular files.
int OpenRegular(const std::string& path, bool& missing) {
    missing = false;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            missing = true;
            return -1;
        }
        throw BadFile(path + ": " + std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw BadFile(path + ": no regular file");
    }
    return descriptor;
}

std::string ReadDescription(const std::string& path) {
    bool missing = false;
    const int descriptor = OpenRegular(path, missing);
    if (missing) throw MissingFile(path + " does not exist");
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            ::close(descriptor);
            throw BadFile(path + ": " + std::strerror(errno));
        }
        if (count == 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
        if (content.size() > MaxDescriptionSize) {
            ::close(descriptor);
            throw BadFile(path + ": larger than 1 MiB");
        }
    }
    ::close(descriptor);
    return content;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The last blank-separated word of a Status value: "install ok installed" counts, "deinstall ok not-installed"
// and "install ok half-installed" do not.
bool SaysInstalled(const std::string& status) {
    const std::string value = Trim(status);
    const std::size_t blank = value.find_last_of(" \t");
    return (blank == std::string::npos ? value : value.substr(blank + 1)) == "installed";
}

std::string StatusFile() {
    const char* configured = std::getenv("CORVANE_DPKG_STATUS");
    return configured && *configured ? configured : DefaultStatusFile;
}

std::int32_t Number(const pugi::xml_attribute& attribute) {
    const char* text = attribute.value();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || errno != 0 || value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<std::int32_t>(value);
}

std::u16string Text(const pugi::xml_attribute& attribute) {
    return StringHelper::ToUtf16(StringHelper::ToWide(attribute.value()));
}

}  // namespace

std::vector<std::string> InstalledPackages(const std::string& statusFile) {
    bool missing = false;
    const int descriptor = OpenRegular(statusFile, missing);
    std::vector<std::string> installed;
    if (missing) return installed;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(::fdopen(descriptor, "r"), &std::fclose);
    if (!file) {
        ::close(descriptor);
        throw BadFile(statusFile + ": " + std::strerror(errno));
    }
    std::string package;
    bool packageInstalled = false;
    const auto endParagraph = [&] {
        if (!package.empty() && packageInstalled) installed.push_back(package);
        package.clear();
        packageInstalled = false;
    };
    std::string line;
    for (;;) {
        const int c = std::fgetc(file.get());
        if (c != EOF && c != '\n') {
            if (line.size() >= MaxStatusLine) throw BadFile(statusFile + ": a line longer than 64 KiB");
            line.push_back(static_cast<char>(c));
            continue;
        }
        if (c == EOF && std::ferror(file.get())) throw BadFile(statusFile + ": read error");
        if (Trim(line).empty()) {
            endParagraph();
        } else if (line.compare(0, 8, "Package:") == 0) {
            package = Trim(line.substr(8));
        } else if (line.compare(0, 7, "Status:") == 0) {
            packageInstalled = SaysInstalled(line.substr(7));
        }
        line.clear();
        if (c == EOF) break;
    }
    endParagraph();
    return installed;
}

std::vector<Product> Detect(const std::string& descriptionFile) {
    const std::string content = ReadDescription(descriptionFile);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(content.data(), content.size());
    if (!parsed) throw BadFile(descriptionFile + ": " + parsed.description());
    const pugi::xml_node root = document.child("detection");
    if (!root) throw BadFile(descriptionFile + ": no detection element");

    std::vector<std::string> packages;
    bool packagesRead = false;
    std::vector<Product> detected;
    for (const pugi::xml_node& entry : root.children("product")) {
        bool found = false;
        for (const pugi::xml_node& test : entry.children()) {
            const std::string name = test.attribute("name").value();
            if (name.empty()) continue;
            if (std::strcmp(test.name(), "package") == 0) {
                if (!packagesRead) {
                    packages = InstalledPackages(StatusFile());
                    packagesRead = true;
                }
                found = std::find(packages.begin(), packages.end(), name) != packages.end();
            } else if (std::strcmp(test.name(), "path") == 0) {
                struct stat status {};
                found = name[0] == '/' && ::lstat(name.c_str(), &status) == 0;
            }
            if (found) break;
        }
        if (!found) continue;
        Product product;
        product.text1 = Text(entry.attribute("text1"));
        product.text2 = Text(entry.attribute("text2"));
        product.text3 = Text(entry.attribute("text3"));
        product.number = Number(entry.attribute("number"));
        detected.push_back(std::move(product));
    }
    return detected;
}

}  // namespace OemUninstall
