#pragma once

// The bounds the service's rows give every remote method's arguments (CorvaneServiceKernel/MethodRules.h), for the
// programs' forms: `MethodRules::BoundOf<IRpc<Name>::Method::<Method>, argument>` is the row's bound of that
// argument (`::bytes` of a text, `::count` and `::Item` of a list, `::Record` of a checked record), so a form offers
// what the service takes and tells what it would refuse before anything is sent.
#include "CorvaneServiceKernel/MethodRules.h"
#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"

#define CORVANE_DETAIL_SERVICE_BOUNDS(Name, member, attach, creator) CORVANE_METHOD_RULE_BOUNDS_OF(Name)
CORVANE_REMOTE_INTERFACES(CORVANE_DETAIL_SERVICE_BOUNDS)
#undef CORVANE_DETAIL_SERVICE_BOUNDS
