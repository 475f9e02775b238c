#pragma once
// The start-up's master-password step.
#include <QString>

namespace kestrine {

class Prompts;
class CRegSettings;
struct SharedValues;
class MasterPasswordStore;

// With a master password set, or an encrypted database `encryptedFile` to open, shows the login
// window modally; true when the start-up may go on (no password set, or the right one given:
// for an encrypted file, the one it opens with, whose key is then held for it).
bool askForMasterPassword(Prompts& prompts, const CRegSettings& settings, const SharedValues& values,
                          const MasterPasswordStore& store, const QString& encryptedFile = {});

}  // namespace kestrine
