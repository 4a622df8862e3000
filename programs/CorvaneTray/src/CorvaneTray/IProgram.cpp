#include "CorvaneTray/IProgram.h"

#include <stdexcept>

namespace CorvaneTray {

namespace {

IProgram* handed = nullptr;

}  // namespace

IProgram& Program() {
    if (!handed) throw std::logic_error("the pages were used before the program was handed to them");
    return *handed;
}

void HandProgram(IProgram& program) { handed = &program; }

}  // namespace CorvaneTray
