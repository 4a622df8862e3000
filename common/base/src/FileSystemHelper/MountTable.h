#pragma once

#include <string>
#include <vector>

namespace FileSystemHelper {

// One line of the mount table in the mountinfo format, its text fields with their octal escapes decoded.
struct MountTableLine {
    unsigned id = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;   // the folder of the file system that is mounted
    std::string point;  // where it is mounted
    std::string type;
    std::string source;
};

// The mount table writes space, tab, newline and backslash in its fields as octal escapes ("\040").
std::string DecodeMountTableField(const std::string& field);

// The lines of a mount table's text, in its order; lines that are not in the format are left out.
std::vector<MountTableLine> ParseMountTable(const std::string& text);

// The table of $CORVANE_MOUNT_TABLE when set, else /proc/self/mountinfo, read now. False when it cannot be read.
bool ReadMountTable(std::vector<MountTableLine>* lines, std::string* file);

}  // namespace FileSystemHelper
