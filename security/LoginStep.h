#pragma once
// The start-up's master-password step.
namespace kestrine {

struct AppState;
class MasterPasswordStore;

// With a master password set, shows the login window modally; true when the start-up may go
// on (no password set, or the right one given).
bool askForMasterPassword(AppState& state, const MasterPasswordStore& store);

}  // namespace kestrine
