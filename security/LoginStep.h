#pragma once
// The start-up's master-password step.
namespace kestrine {

class Prompts;
class CRegSettings;
struct SharedValues;
class MasterPasswordStore;

// With a master password set, shows the login window modally; true when the start-up may go
// on (no password set, or the right one given).
bool askForMasterPassword(Prompts& prompts, const CRegSettings& settings, const SharedValues& values,
                          const MasterPasswordStore& store);

}  // namespace kestrine
