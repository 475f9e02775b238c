#pragma once
// Encrypted database files: the SQLite image sealed under a key derived from the master password
// (docs/FILE-FORMAT.md, "Encrypted files"). The image is opened into memory and every commit
// writes the whole file anew; nothing clear reaches the disk.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Errors.h"
#include "platform/Sodium.h"

struct sqlite3;

namespace kestrine::sealed {

// The longest master password an encrypted file takes.
inline constexpr int kMaxPasswordLength = 128;

// What deriving the key costs: Argon2id passes and memory in bytes.
struct KeyCost {
    unsigned long long passes = 0;
    std::size_t memory = 0;
};

// 64 MiB and as many passes as take about 0.7 s on this machine (measured once a run).
KeyCost calibratedCost();
// For tests only: new files get this cost instead of the calibrated one (nothing: calibrated).
void setCostForTests(std::optional<KeyCost> cost);

// The key of one file: its salt, its cost and the two keys derived from the password, in
// protected memory that is wiped when the last holder lets go.
class FileKey {
public:
    // Derives the key for `password` (UTF-8) with `salt` (16 bytes) and `cost`.
    FileKey(const SecretBytes& password, const QByteArray& salt, KeyCost cost);
    // A key for a new file: a random salt and the calibrated cost.
    static std::shared_ptr<const FileKey> fresh(const SecretBytes& password);

    const QByteArray& salt() const { return salt_; }
    KeyCost cost() const { return cost_; }
    const unsigned char* streamKey() const { return keys_.data(); }
    const unsigned char* checkKey() const { return keys_.data() + 32; }

private:
    QByteArray salt_;
    KeyCost cost_;
    SecretBytes keys_;
};

// The clear header every encrypted file starts with, and where in it the salt stands: a new salt
// means a file sealed under a key of its own.
inline constexpr int kHeaderSize = 160;
inline constexpr int kSaltAt = 40;
inline constexpr int kSaltSize = 16;
// The salt of the encrypted file at `path`; empty when it cannot be read.
QByteArray saltOfFile(const QString& path);

// Whether bytes start as an encrypted file does.
bool hasMagic(const QByteArray& start);
bool isSealedFile(const QString& path);

// Reads the file, derives its key from `password` and checks every part with it. Throws the AppError that
// names what is wrong: a damaged, cut short or reordered file, or a password that is not its own.
std::shared_ptr<const FileKey> unlockFile(const QString& path, const SecretBytes& password);

// The key of the encrypted file at `path` for `password`, checked against the file's header
// only: its parts are not read, so that the password of a damaged file can be given for its
// repair. Throws as unlockFile does for a header or a password that is not right.
std::shared_ptr<const FileKey> keyOfFile(const QString& path, const SecretBytes& password);

// The sealed file for an image.
QByteArray seal(const FileKey& key, const unsigned char* image, std::size_t size);

// The clear image of a sealed file, in memory from sqlite3_malloc64 (the caller hands it to
// SQLite or frees it with sqlite3_free). Throws as unlockFile does.
struct Image {
    unsigned char* data = nullptr;
    long long size = 0;
};
Image open(const FileKey& key, const QByteArray& file, const QString& path);

// What a damaged file still gives: its parts from the first one on, up to the first that does not
// authenticate, stands out of its place or is missing, as the start of the image (a prefix of
// the SQLite file); how many parts the file had and how many of them opened. Throws as open()
// does only for the header and the password.
struct Readable {
    // The whole image's size, from sqlite3_malloc64 as open()'s: what did not open is zeros, so
    // that SQLite finds the file as long as its header says and only those pages damaged.
    Image image;
    long long readable = 0;  // the bytes from the start that opened
    quint64 parts = 0;
    quint64 opened = 0;
    bool whole() const { return opened == parts; }
};
Readable openReadable(const FileKey& key, const QByteArray& file, const QString& path);

// Seals the image and writes it in place of `path`: a new file in its folder, flushed, renamed
// over it, the folder flushed. A kill at any moment leaves the old file or the new one. Throws
// AppError (75) when the file cannot be written; the old file is then as it was.
void writeFile(const QString& path, const FileKey& key, const unsigned char* image, std::size_t size);

// Turns the plain database file at `path` into an encrypted one under `key`: the sealed file is
// written beside it, read back and compared, and only then renamed over it; the clear original
// is then overwritten with zeros (as far as the file system lets a program reach its blocks).
// No connection may hold the file meanwhile. Throws AppError; the file is then as it was.
void encryptInPlace(const QString& path, const FileKey& key);
// The reverse: the encrypted file at `path` becomes a plain database file again.
void decryptInPlace(const QString& path, const FileKey& key);

// The encrypted file at `path` rebuilt in memory without its unused space (SQLite's VACUUM) and
// sealed again under the same key: the bytes of the compacted file. `beforeVacuum`, when given,
// works on the image in memory first (the history's retention).
QByteArray compacted(const QString& path, const FileKey& key,
                     const std::function<void(sqlite3*)>& beforeVacuum = {});

// The keys of the files opened this run, by path: the login window or a password prompt leaves
// one here, and every later open of that file finds it.
void rememberKey(const QString& path, std::shared_ptr<const FileKey> key);
std::shared_ptr<const FileKey> rememberedKey(const QString& path);
void forgetKey(const QString& path);

// The error of an encrypted file opened without its password (3029).
AppError passwordNeeded(const QString& path);

}  // namespace kestrine::sealed
