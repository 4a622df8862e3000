#pragma once

#include "CorvaneFeedback/ProblemType.h"
#include "SF/Archive.h"

#include <cstdint>
#include <string>

namespace CorvaneServiceKernel {

// The support form. The kernel tests nothing and hands every member to the feedback module; the defaults hold
// for the record the archive constructs before reading one, too.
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

    void serialize(SF::Archive& ar) {
        // clang-format off
        ar & UserName & Email & Description & Extra & ProductVersion & ProblemType & Product & AttachLogs;
        // clang-format on
    }
};

}  // namespace CorvaneServiceKernel
