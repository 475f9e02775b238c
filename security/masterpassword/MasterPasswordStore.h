#pragma once
// The master password as the settings keep it in `Login`, and the program-wide state that
// mirrors it for the run (AppState::masterPassword): the empty text (no master password), an
// Argon2id hash string, or an older value enciphered by the field cipher with the password key.
// The clear password is never kept: every check verifies the typed text against the stored form.
#include <QString>

#include "records/cipher/FieldCipher.h"

namespace kestrine {

struct AppState;

class MasterPasswordStore {
public:
    enum class Form { None, Hash, Enciphered, Unreadable };

    explicit MasterPasswordStore(AppState& state);

    Form form() const;
    bool isSet() const;
    // Exact, letter case included. An unreadable stored value matches nothing, the empty text
    // included: a damaged value never lets anyone in.
    bool matches(const QString& typed) const;
    // A login: matches(), and a correct password given against the older enciphered form
    // replaces that form by a hash (silently kept as it was when the write fails).
    bool verifyLogin(const QString& typed);

    // The stored form as it is now, copied, so that a typed password can be checked against it
    // away from the program-wide values (on a thread of its own: see LoginCheck).
    struct Snapshot {
        Form form = Form::None;
        QString stored;
        CipherKeys keys;
        bool matches(const QString& typed) const;  // as matches() above
    };
    Snapshot snapshot() const;
    // The rest of a login whose password was found right against a snapshot: what verifyLogin()
    // does after its check.
    void loggedIn(const QString& typed);

    // Store a new master password as a hash / remove it. False when the settings could not be
    // written or no hash could be made; nothing has changed then.
    bool save(const QString& password);
    bool remove();

private:
    bool write(const QString& stored);

    AppState& state_;
};

}  // namespace kestrine
