/*
 * Turns the text of a mount table into MountTableLine records. ReadMountTable picks the file and
 * loads its text whole, ParseMountTable cuts that into lines and fields, and DecodeMountTableField
 * restores the escaped characters. No state is kept between calls, so each read sees the table as
 * it is then.
 */
#include "FileSystemHelper/MountTable.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace FileSystemHelper {

std::string DecodeMountTableField(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within one byte (\377 is 255). A backslash
        // without three such digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // For \040 this gives 0 * 64 + 4 * 8 + 0 = 32, a space.
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<MountTableLine> ParseMountTable(const std::string& text) {
    std::vector<MountTableLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root point options [optional fields] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point, options, field;
        if (!(fields >> id >> parent >> numbers >> root >> point >> options)) continue;
        const std::size_t colon = numbers.find(':');
        if (colon == std::string::npos) continue;
        MountTableLine entry;
        entry.id = static_cast<unsigned>(std::strtoul(id.c_str(), nullptr, 10));
        entry.major = static_cast<unsigned>(std::strtoul(numbers.substr(0, colon).c_str(), nullptr, 10));
        entry.minor = static_cast<unsigned>(std::strtoul(numbers.substr(colon + 1).c_str(), nullptr, 10));
        entry.root = DecodeMountTableField(root);
        entry.point = DecodeMountTableField(point);
        // The number of optional fields varies, so they are skipped up to the lone "-". Without
        // one the fields run out, and the entry is still kept, with type and source empty.
        while (fields >> field && field != "-") {
        }
        if (fields >> entry.type >> entry.source) entry.source = DecodeMountTableField(entry.source);
        lines.push_back(entry);
    }
    return lines;
}

bool ReadMountTable(std::vector<MountTableLine>* lines, std::string* file) {
    const char* setting = std::getenv("CORVANE_MOUNT_TABLE");
    *file = setting && *setting ? setting : "/proc/self/mountinfo";
    std::ifstream in(*file);
    // The name is already in *file here, so a caller can report which table failed; *lines stays
    // untouched.
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    *lines = ParseMountTable(text.str());
    return true;
}

}  // namespace FileSystemHelper
