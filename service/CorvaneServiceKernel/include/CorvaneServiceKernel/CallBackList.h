#pragma once

#include <cstdint>
#include <vector>

// The callbacks of `IRpc<Name>Signal`: each interface's header lists them once, `CORVANE_SIGNAL_METHODS_<Name>(M)`,
// one `M##_V<n>(id, Name, Audience, arguments...)` a callback, as the remote-call declarations write them with who
// receives it after its name; the header declares the callback interface from it
// (`CORVANE_SIGNAL_METHODS(<Name>, RCF_METHOD)`) and who receives each callback (`CORVANE_SIGNAL_AUDIENCES(<Name>)`),
// and the programs' client library makes each callback object from it (with its own `CORVANE_CALLBACK_V<n>`). The
// types are spelled as in the kernel's namespace. Apart from the interface table, so that a new row does not rebuild
// every file that reads an interface.
//
// Audience, who receives the callback (the kernel's emitter sends each one only as its row says, and its README's
// "Who each callback reaches" is made from the rows):
// - Everyone: every program that asked for the interface's callbacks (machine-wide state, ids, switches).
// - Requesters: the programs of the users whose requests it answers, whom the module's event carries
//   (`CorvaneCommon::Recipients`): the user who asked, the owner of the set that changed; every program only where the
//   event says so (a shared set, the service's own request).
// - OwnerAndAdministrators: the programs whose user may be shown what it names (the owner of the record or file, and
//   the administrators), judged for each program at each emission.
// - ViewersOwn: every program, each with its own part of it (a progress without what its user may not see).
#define CORVANE_SIGNAL_METHODS(Name, M) CORVANE_SIGNAL_METHODS_##Name(CORVANE_DETAIL_SIGNAL_##M)

namespace CorvaneServiceKernel {
namespace MethodRules {

enum class Audience : std::int32_t { Everyone, Requesters, OwnerAndAdministrators, ViewersOwn };

inline const char* AudienceText(Audience audience) {
    switch (audience) {
        case Audience::Everyone:
            return "every program";
        case Audience::Requesters:
            return "the programs of the users whose requests it answers";
        case Audience::OwnerAndAdministrators:
            return "the programs whose user may be shown what it names: its owner's, administrators'";
        case Audience::ViewersOwn:
            return "every program, each its own part";
    }
    return "";
}

// Who receives the callbacks of callback interface `Signal`: `AudiencesOf<Signal>::Of(RCF::Detail::MethodId<id>())`.
template <class Signal>
struct AudiencesOf;

// One callback's row, for the programs that read the rows (the README's section, the tests).
struct CallbackFacts {
    int id;
    const char* callback;
    Audience audience;
};

}  // namespace MethodRules
}  // namespace CorvaneServiceKernel

// `MethodRules::AudiencesOf<IRpc<Name>Signal>`, with the facts of every row (`Rows()`); placed once in IRpc<Name>.h,
// after the callback interface. A row whose audience is not one of the words does not build.
// clang-format off
#define CORVANE_SIGNAL_AUDIENCES(Name) \
    namespace MethodRules { \
    template <> \
    struct AudiencesOf<IRpc##Name##Signal> { \
        CORVANE_SIGNAL_METHODS_##Name(CORVANE_DETAIL_SIGNAL_AUDIENCE) \
        static std::vector<CallbackFacts> Rows() { \
            return {CORVANE_SIGNAL_METHODS_##Name(CORVANE_DETAIL_SIGNAL_FACTS)}; \
        } \
    }; \
    }
// clang-format on

// clang-format off
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V0(id, name, audience) CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V1(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V2(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V3(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V4(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V5(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V6(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V7(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_V8(id, name, audience, ...) \
    CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_AUDIENCE_ROW(id, name, audience) \
    static constexpr Audience Of(::RCF::Detail::MethodId<id>) { return Audience::audience; }

#define CORVANE_DETAIL_SIGNAL_FACTS_V0(id, name, audience) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V1(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V2(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V3(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V4(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V5(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V6(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V7(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_V8(id, name, audience, ...) CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience)
#define CORVANE_DETAIL_SIGNAL_FACTS_ROW(id, name, audience) CallbackFacts{id, #name, Audience::audience},

// The callback interface's declaration and the programs' callback objects take the rows without their audience.
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V0(id, name, audience) RCF_METHOD_V0(id, name)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V1(id, name, audience, ...) RCF_METHOD_V1(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V2(id, name, audience, ...) RCF_METHOD_V2(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V3(id, name, audience, ...) RCF_METHOD_V3(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V4(id, name, audience, ...) RCF_METHOD_V4(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V5(id, name, audience, ...) RCF_METHOD_V5(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V6(id, name, audience, ...) RCF_METHOD_V6(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V7(id, name, audience, ...) RCF_METHOD_V7(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_RCF_METHOD_V8(id, name, audience, ...) RCF_METHOD_V8(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V0(id, name, audience) CORVANE_CALLBACK_V0(id, name)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V1(id, name, audience, ...) CORVANE_CALLBACK_V1(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V2(id, name, audience, ...) CORVANE_CALLBACK_V2(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V3(id, name, audience, ...) CORVANE_CALLBACK_V3(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V4(id, name, audience, ...) CORVANE_CALLBACK_V4(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V5(id, name, audience, ...) CORVANE_CALLBACK_V5(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V6(id, name, audience, ...) CORVANE_CALLBACK_V6(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V7(id, name, audience, ...) CORVANE_CALLBACK_V7(id, name, __VA_ARGS__)
#define CORVANE_DETAIL_SIGNAL_CORVANE_CALLBACK_V8(id, name, audience, ...) CORVANE_CALLBACK_V8(id, name, __VA_ARGS__)
// clang-format on
