#pragma once
// The master password as the settings keep it in `Login`, and the state that mirrors it for the
// run (MasterPasswordState): the empty text (no master password), an Argon2id hash string, or an
// older value enciphered by the field cipher with the password key. The clear password is never
// kept: every check verifies the typed text against the stored form.
#include <QString>

#include "platform/Sodium.h"
#include "records/cipher/FieldCipher.h"

namespace kestrine {

class CRegSettings;

// The master password as the settings keep it in Login, for the run: read at start-up, changed
// only when the master-password store writes Login.
struct MasterPasswordState {
    QString stored;  // its stored form: an Argon2id hash or an older enciphered text; empty: none
    // False when Login held something other than one plain text (an unquoted hash reads as a
    // list): stored is then its text as written in the file, and only a hash counts.
    bool plainText = true;
    bool isSet() const { return !stored.isEmpty(); }
};

// Login as the settings keep it. Any value that is not empty asks for the login, whether or not
// it can be read; one that the settings cannot read as a text is taken as it stands in the file.
MasterPasswordState readMasterPasswordState(const CRegSettings& settings);

// The run's master password at work: a handle on the settings it writes, the state it keeps and
// the cipher keys of the older form, cheap to copy and hand to whoever needs it.
class MasterPasswordStore {
public:
    enum class Form { None, Hash, Enciphered, Unreadable };

    MasterPasswordStore(const CRegSettings& settings, MasterPasswordState& state, const CipherKeys& keys);

    Form form() const;
    bool isSet() const;
    // Exact, letter case included. An unreadable stored value matches nothing, the empty text
    // included: a damaged value never lets anyone in.
    bool matches(const QString& typed) const;
    // The same for a password as it left its box, UTF-8 in guarded memory; the forms that take
    // a QString encode it so and wipe it again.
    bool matches(const SecretBytes& typed) const;
    // A login: matches(), and a correct password given against the older enciphered form
    // replaces that form by a hash (silently kept as it was when the write fails).
    bool verifyLogin(const QString& typed);
    bool verifyLogin(const SecretBytes& typed);

    // The stored form as it is now, copied, so that a typed password can be checked against it
    // away from the program-wide values (on a thread of its own: see LoginCheck).
    struct Snapshot {
        Form form = Form::None;
        QString stored;
        CipherKeys keys;
        bool matches(const QString& typed) const;  // as matches() above
        bool matches(const SecretBytes& typed) const;
    };
    Snapshot snapshot() const;
    // The rest of a login whose password was found right against a snapshot: what verifyLogin()
    // does after its check.
    void loggedIn(const QString& typed);
    void loggedIn(const SecretBytes& typed);

    // Store a new master password as a hash / remove it. False when the settings could not be
    // written or no hash could be made; nothing has changed then.
    bool save(const QString& password);
    bool save(const SecretBytes& password);
    bool remove();

private:
    bool write(const QString& stored);

    const CRegSettings* settings_;
    MasterPasswordState* state_;
    const CipherKeys* keys_;
};

}  // namespace kestrine
