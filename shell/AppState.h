#pragma once
// The program-wide services and the values several subsystems share: one object owned by the
// start-up sequence, which hands each subsystem the services it uses and, where it reads or
// writes them, the shared values. A value that one subsystem owns lives with it.
#include "shell/CRegSettings.h"
#include "shell/SharedValues.h"
#include "platform/Errors.h"

namespace kestrine {

class Prompts;

// The services beside the shared values, as the start-up owns them.
struct AppState : SharedValues {
    AppState(Prompts& prompts);

    Prompts& prompts;
    CRegSettings settings;
    ErrorReporter errors;  // reads ErrorMessagesOn on every report
};

}  // namespace kestrine
