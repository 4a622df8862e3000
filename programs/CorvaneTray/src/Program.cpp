// The tray program's entry.

#include "CorvaneCrashHandler/CrashFilter.h"
#include "CorvaneTray/Start/Main.h"

namespace {

const CorvaneCrashHandler::CrashFilter crashFilter(L"Corvane11Tray");

}  // namespace

int main() { return CorvaneTray::Main::Instance()->Run(); }
