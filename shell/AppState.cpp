/*
 * Ties the error reporter to ErrorMessagesOn, which the SharedValues base constructs first.
 */
#include "shell/AppState.h"

namespace kestrine {

AppState::AppState(Prompts& prompts_) : prompts(prompts_), errors(prompts_, ErrorMessagesOn) { }

}  // namespace kestrine
