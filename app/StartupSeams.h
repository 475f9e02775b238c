#pragma once
// The program's own answers to the start-up steps that belong to other windows.
#include "app/Startup.h"

namespace kestrine {

class ProgramSeams : public StartupSeams {
};

}  // namespace kestrine
