#pragma once

#include <cstdint>

namespace CorvaneFeedback {

// The subject chosen in the support form. The form's list (page markup) carries 2 to 7 for its six subjects;
// the feedback module maps each to the feedback service's category and treats 0 like NotSelected.
struct ProblemType {
    enum Enum : std::int32_t {
        NotSelected = 1,
    };
};

}  // namespace CorvaneFeedback
