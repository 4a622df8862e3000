#pragma once

#include "CorvaneFeedback/ProblemType.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneServiceKernel {

// One of the sending user's own program logs, read by the sending program as that user from the user's own folder:
// the service never reads a user's folders. The file's name, what the program sends of it (the whole file, or its
// last part), and the file's size.
struct FeedbackLog {
    std::wstring Name;
    std::string Content;
    std::uint64_t Size = 0;

    void serialize(SF::Archive& ar) { ar& Name& Content& Size; }
};

// The support form. The kernel hands every member to the feedback module, each text cut to what the module keeps;
// the defaults hold for the record the archive constructs before reading one, too.
struct Feedback {
    // The three texts typed into the form, white space removed at both ends.
    std::wstring UserName;
    std::wstring Email;
    std::wstring Description;
    // Filled by the sending program and passed on unchanged to the feedback service.
    std::wstring Extra;
    // The sending program's own version, four numbers joined by ".".
    std::wstring ProductVersion;
    CorvaneFeedback::ProblemType::Enum ProblemType = CorvaneFeedback::ProblemType::NotSelected;
    // The sending program's product code; only the feedback module interprets it.
    std::int32_t Product = 1;
    bool AttachLogs = true;
    // With AttachLogs, the sending user's own program logs, which go in the attachment beside the service's logs the
    // user may read. After the fields older programs sent.
    std::vector<FeedbackLog> ProgramLogs;

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & UserName & Email & Description & Extra & ProductVersion & ProblemType & Product & AttachLogs & ProgramLogs;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
