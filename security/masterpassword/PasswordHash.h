#pragma once
// Argon2id hash strings of a password (libsodium's crypto_pwhash_str at its interactive limits).
// A hash string holds its own salt and limits; it cannot be turned back into the password.
#include <QString>

#include "platform/Sodium.h"

namespace kestrine::passwordhash {

// A fresh hash string of the password's UTF-8 bytes. Throws AppError when libsodium cannot make
// one (it could not start, or the memory the hash needs is not there).
// The password's bytes live in guarded memory: the SecretBytes forms take them as they are.
QString hash(const QString& password);
QString hash(const SecretBytes& password);

// Whether the password is the one the hash string was made from: exact, letter case included.
// A text that is not a well-formed hash string, or one beyond the limits below, matches nothing.
bool verify(const QString& hashText, const QString& password);
bool verify(const QString& hashText, const SecretBytes& password);

// Whether a stored text begins as a hash string does, and whether it is a whole one.
bool looksLikeHash(const QString& stored);
bool isWellFormed(const QString& hashText);

// Whether the costs a hash string names are ones a check can afford: at most 1 GiB of memory,
// and at most 4 passes over 1 GiB in all (memory times passes), libsodium's "sensitive" limits.
// Those take about 3 s on an ordinary machine (our interactive hashes 0.1 s), so no stored
// value can hold the login for longer than some 10 s even on a slow one. The settings file is
// the user's to edit: costs beyond these are taken for a damaged value, never worked through.
bool withinLimits(const QString& hashText);

}  // namespace kestrine::passwordhash
