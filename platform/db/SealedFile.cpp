/*
 * Keeps a SQLite database as one encrypted file: a clear header, then the image cut into chunks of
 * a libsodium secret stream. A password, the header's salt and its Argon2id cost give a FileKey,
 * with one subkey for the stream and one for the header's key check. seal turns an image into file
 * bytes; open reverses it and refuses the file for one bad chunk, while openReadable returns what
 * precedes the first bad one. Both go through readHeader first, which tells damage from a wrong
 * password. Encrypting, decrypting and compacting build on seal and open, and a mutex-guarded map
 * holds keys by path.
 */
#include "platform/db/SealedFile.h"

#include "platform/PrivateFile.h"
#include "platform/Sodium.h"
#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/SqliteUtil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <map>
#include <sodium.h>
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrine::sealed {

namespace {

const QString kSource = QStringLiteral("Database");

// The clear header; each field little-endian at its offset.
const QByteArray kMagic("KestrineSealedDB", 16);
// readHeader refuses a higher number as a newer format and 0 as damage.
constexpr quint32 kVersion = 1;
constexpr quint32 kArgon2id = 2;  // crypto_pwhash_ALG_ARGON2ID13
// The salt at kSaltAt (40) and the header's size are in the header file.
constexpr int kVersionAt = 16, kAlgorithmAt = 20, kPassesAt = 24, kMemoryAt = 32, kChunkSizeAt = 56,
              kImageSizeAt = 64, kStreamAt = 72, kChecksumAt = 96, kKeyCheckAt = 128;
static_assert(kSaltSize == crypto_pwhash_SALTBYTES);
// The 24 bytes of the stream header run from 72 to 96, right up to the checksum, so the checksum
// covers them too.
static_assert(kStreamAt + crypto_secretstream_xchacha20poly1305_HEADERBYTES == kChecksumAt);
// Each chunk: its index in clear (also its additional data), then the sealed bytes.
constexpr int kIndexSize = 8;
// 8 bytes of index and 17 that the secret stream adds make 25 bytes on top of each chunk's clear
// length.
constexpr int kChunkOverhead = kIndexSize + crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr quint32 kChunkSize = 64 * 1024;

// The costs a file may ask of an open, as the master-password hash allows them.
constexpr std::size_t kMostMemory = std::size_t(1) << 30;
// At 64 MiB of memory this allows 64 passes, at 1 GiB it allows 4. calibratedCost clamps to the
// same product, so the files it sets the cost for stay within what readHeader accepts.
constexpr unsigned long long kMostWork = 4ull << 30;  // passes times memory
constexpr std::size_t kNewFileMemory = std::size_t(64) << 20;
constexpr double kTargetSeconds = 0.7;

// Empty outside tests. No lock guards it, so it has to be set while no other thread asks for a
// cost.
std::optional<KeyCost>& testCost()
{
    static std::optional<KeyCost> cost;
    return cost;
}

// The error is returned, not thrown, so the throw stands at the caller. A cut, reordered or
// changed file all carry the code Corrupt and differ in text alone. Both values go into one arg
// call, so a percent sign in the path is not taken for a placeholder.
AppError damaged(const QString& path, const QString& what)
{
    return AppError(dberr::Corrupt, kSource,
                    QStringLiteral("The encrypted database file '%1' %2. Nothing was read from it and the "
                                   "file is left as it is.")
                        .arg(path, what));
}
AppError changedByte(const QString& path)
{
    return damaged(path, QStringLiteral("has been changed or damaged: some of its bytes are not the ones "
                                        "that were encrypted"));
}
AppError truncated(const QString& path)
{
    return damaged(path, QStringLiteral("is cut short: it ends before its last part"));
}
AppError outOfOrder(const QString& path)
{
    return damaged(path, QStringLiteral("has its parts in the wrong order"));
}
AppError wrongPassword(const QString& path)
{
    return AppError(dberr::WrongPassword, kSource,
                    QStringLiteral("Not a valid password: the database file '%1' was encrypted with another "
                                   "password.")
                        .arg(path));
}

// Bounds are not checked here: the caller must know that the four bytes at this offset exist. The
// offset need not be aligned.
quint32 u32At(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint64 u64At(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint64>(b.constData() + at);
}
const unsigned char* bytesAt(const QByteArray& b, qsizetype at)
{
    return reinterpret_cast<const unsigned char*>(b.constData() + at);
}

// An empty image still gets one chunk, because the final tag needs a chunk to sit on. Otherwise
// the division rounds up: with chunks of 65536 bytes, an image of 65536 gives 1 and one of 65537
// gives 2.
quint64 chunkCount(quint64 imageSize, quint32 chunkSize)
{
    return imageSize == 0 ? 1 : (imageSize + chunkSize - 1) / chunkSize;
}

// A keyed hash over the first 128 bytes, the checksum included. It shows whether a key fits
// without decrypting a chunk, and binds the salt, cost, sizes and stream header to that key.
// Everything before kKeyCheckAt must be in its last form when this runs, and out must have room
// for 32 bytes.
void keyCheckOf(const FileKey& key, const QByteArray& file, unsigned char* out)
{
    crypto_generichash(out, 32, bytesAt(file, 0), kKeyCheckAt, key.checkKey(), 32);
}

// What the header says, once it was found whole and unchanged; throws otherwise.
struct Header {
    KeyCost cost;
    QByteArray salt;
    quint32 chunkSize = 0;
    quint64 imageSize = 0;
    quint64 chunks = 0;
};

// `wholeFile`: the file must be as long as its header says (a repair reads what there is).
Header readHeader(const QByteArray& file, const QString& path, bool wholeFile = true)
{
    if (!hasMagic(file))
        throw AppError(
            dberr::UnrecognisedFormat, kSource,
            QStringLiteral("Unrecognized database format '%1': it is not an encrypted database file.").arg(path));
    // The fields below are read without bounds checks, so this test has to come before them.
    if (file.size() < kHeaderSize)
        throw truncated(path);
    // The version is judged before the checksum, since a newer layout need not keep its checksum
    // at this place.
    const quint32 version = u32At(file, kVersionAt);
    if (version > kVersion)
        throw AppError(
            dberr::UnrecognisedFormat, kSource,
            QStringLiteral("Unrecognized database format '%1': it was encrypted by a newer version "
                           "of Kestrine.")
                .arg(path));
    unsigned char sum[32];
    // This hash has no key, so damage shows before a password is tried. Without it, one flipped
    // bit in the salt would derive another key and be reported as a wrong password.
    crypto_generichash(sum, sizeof sum, bytesAt(file, 0), kChecksumAt, nullptr, 0);
    if (version == 0 || std::memcmp(sum, bytesAt(file, kChecksumAt), sizeof sum) != 0)
        throw changedByte(path);
    Header h;
    h.cost.passes = u64At(file, kPassesAt);
    // Held in 64 bits until the range check is done, so that an oversized value is refused and not
    // cut down to fit size_t. The lower bound is tested before the division by memory, which rules
    // out dividing by zero.
    const quint64 memory = u64At(file, kMemoryAt);
    h.chunkSize = u32At(file, kChunkSizeAt);
    h.imageSize = u64At(file, kImageSizeAt);
    // A header that passed its checksum but asks the impossible was made to hurt: refuse it
    // before any memory is spent on it.
    if (u32At(file, kAlgorithmAt) != kArgon2id || h.cost.passes < crypto_pwhash_OPSLIMIT_MIN
        || memory < crypto_pwhash_MEMLIMIT_MIN || memory > kMostMemory || h.cost.passes > kMostWork / memory
        || h.chunkSize < 4096 || h.chunkSize > (16u << 20) || h.imageSize > (quint64(1) << 40))
        throw changedByte(path);
    h.cost.memory = std::size_t(memory);
    h.salt = file.mid(kSaltAt, kSaltSize);
    h.chunks = chunkCount(h.imageSize, h.chunkSize);
    // With 64 KiB chunks, an image of 100000 bytes has 2 chunks, so the file must hold the header
    // plus 50 plus 100000 bytes. A shorter file is cut off; a longer one has bytes that seal did
    // not write.
    const quint64 expected = kHeaderSize + h.chunks * kChunkOverhead + h.imageSize;
    if (!wholeFile)
        return h;
    if (quint64(file.size()) < expected)
        throw truncated(path);
    if (quint64(file.size()) > expected)
        throw changedByte(path);
    return h;
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(dberr::CannotOpen, kSource,
                       QStringLiteral("Could not open the file '%1': %2.").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(dberr::DiskError, kSource,
                       QStringLiteral("Could not read the file '%1': %2.").arg(path, file.errorString()));
    return bytes;
}

// Gives the key map one name per file, so a path through a symbolic link finds the same entry. Qt
// returns an empty canonical path for a file that does not exist; the absolute path stands in
// then.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QMutex& keysLock()
{
    static QMutex lock;
    return lock;
}
// To be touched only while keysLock is held. The map shares ownership of its keys with whoever
// asked for them.
std::map<QString, std::shared_ptr<const FileKey>>& keys()
{
    static std::map<QString, std::shared_ptr<const FileKey>> held;
    return held;
}

}  // namespace

// The cost for new files, measured once per process on first use and then reused; existing files
// keep the cost in their header. The test value is looked at first on each call, so it works even
// after the measurement.
KeyCost calibratedCost()
{
    if (testCost())
        return *testCost();
    static const KeyCost cost = [] {
        KeyCost c {1, kNewFileMemory};
        // This fallback of one pass is kept for the rest of the process, as is the one after a
        // failed measurement.
        if (!sodiumReady())
            return c;
        // One pass and three, with the memory new files use: what a pass adds, and what filling
        // the memory costs whatever the passes.
        unsigned char out[32];
        unsigned char salt[kSaltSize] = {};
        auto seconds = [&](unsigned long long passes) {
            QElapsedTimer timer;
            timer.start();
            if (crypto_pwhash(out, sizeof out, "calibrate", 9, salt, passes, kNewFileMemory,
                              crypto_pwhash_ALG_ARGON2ID13)
                != 0)
                return -1.0;
            return timer.nsecsElapsed() / 1e9;
        };
        const double one = seconds(1), three = seconds(3);
        if (one < 0 || three < 0)
            return c;
        // Two unknowns from two timings. If one pass takes 0.12 s and three take 0.28 s, a pass
        // adds 0.08 s and the fixed part is 0.04 s; (0.7 - 0.04) / 0.08 + 0.5 is 8.75, cut to 8
        // passes. The floor of a millisecond keeps timer noise from giving a zero or negative
        // divisor.
        const double perPass = std::max((three - one) / 2, 1e-3);
        const double fixed = std::max(one - perPass, 0.0);
        c.passes = std::clamp<unsigned long long>(
            (unsigned long long)((kTargetSeconds - fixed) / perPass + 0.5), 1, kMostWork / kNewFileMemory);
        return c;
    }();
    return cost;
}

void setCostForTests(std::optional<KeyCost> cost)
{
    testCost() = cost;
}

// Runs Argon2id, so each construction takes the full time and memory of the cost. Equal password,
// salt and cost give equal keys, which is how a file is opened again. sodiumReady must have
// succeeded before; fresh, unlockFile and keyOfFile see to that.
FileKey::FileKey(const SecretBytes& password, const QByteArray& salt, KeyCost cost)
    : salt_(salt), cost_(cost), keys_(64)
{
    SecretBytes root(32);
    const int rc = crypto_pwhash(root.data(), 32, password.chars(), (unsigned long long)password.size(),
                                 bytesAt(salt_, 0), cost.passes, cost.memory, crypto_pwhash_ALG_ARGON2ID13);
    if (rc != 0)
        throw AppError(dberr::OutOfMemory, kSource,
                       QStringLiteral("Out of memory: the key of the encrypted file could not be derived."));
    // Two independent subkeys of the same root, told apart by the numbers 1 and 2, so the key
    // check and the stream do not share a key. The numbers and the eight-byte context are part of
    // the file format: with others, existing files would no longer open.
    crypto_kdf_derive_from_key(keys_.data(), 32, 1, "KestrnDB", root.data());
    crypto_kdf_derive_from_key(keys_.data() + 32, 32, 2, "KestrnDB", root.data());
}

// Each call draws a new random salt, so the same password gives a different key each time. To open
// an existing file, the key must come from that file's header instead.
std::shared_ptr<const FileKey> FileKey::fresh(const SecretBytes& password)
{
    if (!sodiumReady())
        throw AppError(dberr::OutOfMemory, kSource,
                       QStringLiteral("The encryption library could not be started."));
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    return std::make_shared<const FileKey>(password, salt, calibratedCost());
}

bool hasMagic(const QByteArray& start)
{
    return start.startsWith(kMagic);
}

// Reads the first 56 bytes and drops 40. The result is empty if the file cannot be opened and
// shorter than kSaltSize if the file ends early; the magic is not looked at.
QByteArray saltOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kSaltAt + kSaltSize).mid(kSaltAt);
}

// Looks at the magic alone, so a damaged or cut sealed file still counts as sealed. A file that
// cannot be opened for reading gives false.
bool isSealedFile(const QString& path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && hasMagic(file.read(kMagic.size()));
}

std::shared_ptr<const FileKey> unlockFile(const QString& path, const SecretBytes& password)
{
    if (!sodiumReady())
        throw AppError(dberr::OutOfMemory, kSource,
                       QStringLiteral("The encryption library could not be started."));
    const QByteArray file = readWholeFile(path);
    const Header h = readHeader(file, path);
    auto key = std::make_shared<const FileKey>(password, h.salt, h.cost);
    unsigned char check[32];
    // A wrong password ends here, before any chunk is decrypted.
    keyCheckOf(*key, file, check);
    if (sodium_memcmp(check, bytesAt(file, kKeyCheckAt), sizeof check) != 0)
        throw wrongPassword(path);
    // A file that the password opens but whose parts are bad is told now, not at its first use.
    const Image image = open(*key, file, path);
    // The image was wanted only for the check. It holds the whole database in clear, so it is
    // wiped before the memory goes back to SQLite's allocator, where open got it.
    sodium_memzero(image.data, std::size_t(image.size));
    sqlite3_free(image.data);
    return key;
}

// Fills the header in dependency order: plain fields, stream header, checksum over those, key
// check over all of them. Moving a step up would hash bytes that change afterwards. Each call
// starts a new stream with a random header, so sealing the same image twice gives different bytes.
QByteArray seal(const FileKey& key, const unsigned char* image, std::size_t size)
{
    const quint64 chunks = chunkCount(size, kChunkSize);
    // Zero-filled because the four bytes after the chunk size are not written, yet are hashed with
    // the rest.
    QByteArray file(qsizetype(kHeaderSize + chunks * kChunkOverhead + size), '\0');
    char* out = file.data();
    std::memcpy(out, kMagic.constData(), size_t(kMagic.size()));
    qToLittleEndian<quint32>(kVersion, out + kVersionAt);
    qToLittleEndian<quint32>(kArgon2id, out + kAlgorithmAt);
    qToLittleEndian<quint64>(key.cost().passes, out + kPassesAt);
    qToLittleEndian<quint64>(quint64(key.cost().memory), out + kMemoryAt);
    std::memcpy(out + kSaltAt, key.salt().constData(), kSaltSize);
    qToLittleEndian<quint32>(kChunkSize, out + kChunkSizeAt);
    qToLittleEndian<quint64>(quint64(size), out + kImageSizeAt);

    crypto_secretstream_xchacha20poly1305_state state;
    crypto_secretstream_xchacha20poly1305_init_push(&state, reinterpret_cast<unsigned char*>(out + kStreamAt),
                                                    key.streamKey());
    crypto_generichash(reinterpret_cast<unsigned char*>(out + kChecksumAt), 32,
                       reinterpret_cast<const unsigned char*>(out), kChecksumAt, nullptr, 0);
    keyCheckOf(key, file, reinterpret_cast<unsigned char*>(out + kKeyCheckAt));

    qsizetype at = kHeaderSize;
    // An image of 100000 bytes becomes chunk 0 with 65536 bytes and chunk 1 with 34464, the latter
    // tagged final. An empty image becomes one final chunk of length 0.
    for (quint64 i = 0; i < chunks; ++i) {
        const std::size_t from = std::size_t(i) * kChunkSize;
        const std::size_t length = std::min<std::size_t>(kChunkSize, size - from);
        auto* index = reinterpret_cast<unsigned char*>(out + at);
        qToLittleEndian<quint64>(i, index);
        const unsigned char tag = i + 1 == chunks ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                  : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        // The index is passed as additional data: it stays readable, but changing it makes the
        // chunk fail to open.
        crypto_secretstream_xchacha20poly1305_push(&state, index + kIndexSize, nullptr, image + from, length,
                                                   index, kIndexSize, tag);
        at += qsizetype(kChunkOverhead + length);
    }
    sodium_memzero(&state, sizeof state);
    return file;
}

// Returns the whole image or throws; no partial image gets out. The caller owns the data, which
// comes from SQLite's allocator: wipe it and release it with sqlite3_free, or hand it to
// sqlite3_deserialize.
Image open(const FileKey& key, const QByteArray& file, const QString& path)
{
    const Header h = readHeader(file, path);
    // A key from another salt or cost cannot fit this file, even if the password is the same.
    if (h.salt != key.salt() || h.cost.passes != key.cost().passes || h.cost.memory != key.cost().memory)
        throw wrongPassword(path);
    unsigned char check[32];
    keyCheckOf(key, file, check);
    if (sodium_memcmp(check, bytesAt(file, kKeyCheckAt), sizeof check) != 0)
        throw wrongPassword(path);

    // The indices in clear tell a reordered file from a changed one before anything is opened:
    // each index once, in another order, is a file whose parts were moved.
    auto chunkAt = [&](quint64 i) {
        // Only the last chunk may be short, so each start is a plain multiple. The chunk size
        // comes from the header, not from kChunkSize, so files with another permitted size open
        // too. readHeader has matched the file's length to the header, so the loops below need no
        // bounds checks.
        return qsizetype(kHeaderSize + i * (kChunkOverhead + quint64(h.chunkSize)));
    };
    bool inOrder = true;
    // With three chunks, indices 0, 2, 1 are a permutation and reported as out of order. Indices
    // 0, 1, 1 repeat one and 0, 1, 7 go out of range, so both are reported as changed.
    std::vector<bool> seen(std::size_t(h.chunks), false);
    bool permutation = true;
    for (quint64 i = 0; i < h.chunks; ++i) {
        const quint64 index = u64At(file, chunkAt(i));
        inOrder = inOrder && index == i;
        if (index >= h.chunks || seen[std::size_t(index)])
            permutation = false;
        else
            seen[std::size_t(index)] = true;
    }
    if (!inOrder)
        throw permutation ? outOfOrder(path) : changedByte(path);

    Image image;
    image.size = (long long)h.imageSize;
    // SQLite's allocator returns null for a request of zero bytes, which would look like a lack of
    // memory; an empty image therefore asks for one byte.
    image.data = static_cast<unsigned char*>(sqlite3_malloc64(h.imageSize == 0 ? 1 : h.imageSize));
    if (!image.data)
        throw AppError(dberr::OutOfMemory, kSource, QStringLiteral("Out of memory."));
    crypto_secretstream_xchacha20poly1305_state state;
    bool good = crypto_secretstream_xchacha20poly1305_init_pull(&state, bytesAt(file, kStreamAt),
                                                                key.streamKey())
                == 0;
    for (quint64 i = 0; good && i < h.chunks; ++i) {
        const quint64 from = i * h.chunkSize;
        const quint64 length = std::min<quint64>(h.chunkSize, h.imageSize - from);
        const unsigned char* index = bytesAt(file, chunkAt(i));
        unsigned char tag = 0;
        // Each pull depends on the chunks before it, so they must be opened in order. The final
        // tag must be on the last chunk and on no other, so a stream that ends too early or goes
        // on past its end is refused.
        good = crypto_secretstream_xchacha20poly1305_pull(
                   &state, image.data + from, nullptr, &tag, index + kIndexSize,
                   length + crypto_secretstream_xchacha20poly1305_ABYTES, index, kIndexSize)
                   == 0
               && (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) == (i + 1 == h.chunks);
    }
    sodium_memzero(&state, sizeof state);
    if (!good) {
        sodium_memzero(image.data, std::size_t(h.imageSize));
        sqlite3_free(image.data);
        throw changedByte(path);
    }
    return image;
}

// Unlike unlockFile, this accepts a file of the wrong length and does not try the chunks, so a
// damaged file can still yield its key for openReadable. The header itself must be whole.
std::shared_ptr<const FileKey> keyOfFile(const QString& path, const SecretBytes& password)
{
    if (!sodiumReady())
        throw AppError(dberr::OutOfMemory, kSource,
                       QStringLiteral("The encryption library could not be started."));
    const QByteArray file = readWholeFile(path);
    const Header h = readHeader(file, path, false);
    auto key = std::make_shared<const FileKey>(password, h.salt, h.cost);
    unsigned char check[32];
    keyCheckOf(*key, file, check);
    if (sodium_memcmp(check, bytesAt(file, kKeyCheckAt), sizeof check) != 0)
        throw wrongPassword(path);
    return key;
}

// Opens chunks from the start and stops at the first that fails; the ones after it cannot be
// opened, since the stream's state runs through all earlier chunks. Damage to the chunks does not
// throw: the caller compares opened with parts. A bad header or a wrong key still throws.
Readable openReadable(const FileKey& key, const QByteArray& file, const QString& path)
{
    const Header h = readHeader(file, path, false);
    if (h.salt != key.salt() || h.cost.passes != key.cost().passes || h.cost.memory != key.cost().memory)
        throw wrongPassword(path);
    unsigned char check[32];
    keyCheckOf(key, file, check);
    if (sodium_memcmp(check, bytesAt(file, kKeyCheckAt), sizeof check) != 0)
        throw wrongPassword(path);

    Readable readable;
    readable.parts = h.chunks;
    readable.image.data = static_cast<unsigned char*>(sqlite3_malloc64(h.imageSize == 0 ? 1 : h.imageSize));
    if (!readable.image.data)
        throw AppError(dberr::OutOfMemory, kSource, QStringLiteral("Out of memory."));
    crypto_secretstream_xchacha20poly1305_state state;
    bool good = crypto_secretstream_xchacha20poly1305_init_pull(&state, bytesAt(file, kStreamAt),
                                                                key.streamKey())
                == 0;
    for (quint64 i = 0; good && i < h.chunks; ++i) {
        const quint64 at = kHeaderSize + i * (kChunkOverhead + quint64(h.chunkSize));
        const quint64 from = i * h.chunkSize;
        const quint64 length = std::min<quint64>(h.chunkSize, h.imageSize - from);
        // A part cut off, or another part in its place, ends what can be read.
        if (quint64(file.size()) < at + kChunkOverhead + length || u64At(file, qsizetype(at)) != i)
            break;
        const unsigned char* index = bytesAt(file, qsizetype(at));
        unsigned char tag = 0;
        good = crypto_secretstream_xchacha20poly1305_pull(
                   &state, readable.image.data + from, nullptr, &tag, index + kIndexSize,
                   length + crypto_secretstream_xchacha20poly1305_ABYTES, index, kIndexSize)
                   == 0
               && (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) == (i + 1 == h.chunks);
        if (good) {
            readable.opened = i + 1;
            // Counts clear bytes from the start. If the second chunk of a 100000-byte image is
            // cut, opened is 1 of 2 parts and readable is 65536.
            readable.readable = (long long)(from + length);
        }
    }
    sodium_memzero(&state, sizeof state);
    readable.image.size = (long long)h.imageSize;
    // The image keeps its full size, with zeros where nothing could be read. The memory came
    // uninitialised, and a chunk that decrypted but had the wrong tag has left its bytes there, so
    // this clears both.
    std::memset(readable.image.data + readable.readable, 0,
                std::size_t(h.imageSize - quint64(readable.readable)));
    return readable;
}

// The whole image is sealed anew; single chunks cannot be replaced, because each depends on those
// before it.
void writeFile(const QString& path, const FileKey& key, const unsigned char* image, std::size_t size)
{
    writePrivateFile(path, seal(key, image, size));
}

namespace {

// A clear image copied out of SQLite, wiped when done.
struct ClearImage {
    unsigned char* data = nullptr;
    sqlite3_int64 size = 0;
    ClearImage() = default;
    // A copy would wipe and free the same memory a second time.
    ClearImage(const ClearImage&) = delete;
    ClearImage& operator=(const ClearImage&) = delete;
    ~ClearImage()
    {
        if (data)
            sodium_memzero(data, std::size_t(size));
        sqlite3_free(data);
    }
};

AppError cannotWrite(const QString& path, int error)
{
    return AppError(
        75, kSource,
        QStringLiteral("Could not write the file '%1': %2.").arg(path, QString::fromLocal8Bit(strerror(error))));
}

// Overwrites what the open file holds with zeros and flushes them.
void overwrite(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return;
    const QByteArray zeros(64 * 1024, '\0');
    // A write may take fewer bytes than asked, so the position moves by what was written. An error
    // ends the loop without a report.
    for (off_t at = 0; at < st.st_size;) {
        const ssize_t n = ::pwrite(fd, zeros.constData(),
                                   size_t(std::min<off_t>(zeros.size(), st.st_size - at)), at);
        if (n <= 0)
            break;
        at += n;
    }
    ::fsync(fd);
}

}  // namespace

// The order protects the data: the clear file stays untouched until the sealed copy has been
// written, read back, decrypted and compared. Only after the replacement has succeeded are the old
// file's contents overwritten.
void encryptInPlace(const QString& path, const FileKey& key)
{
    if (isSealedFile(path))
        throw AppError(dberr::InvalidArgument, kSource,
                       QStringLiteral("The database file '%1' is already encrypted.").arg(path));
    ClearImage image;
    {
        Database db = Database::open(path, Database::Access::ReadOnly);
        // With flags of 0 SQLite returns its own allocated copy, so the image outlives the
        // connection, which closes at the end of this block, before the file is replaced.
        image.data = sqlite3_serialize(db.handle(), "main", &image.size, 0);
        if (!image.data)
            throw AppError(dberr::OutOfMemory, kSource, QStringLiteral("Out of memory."));
    }
    const QByteArray sealedBytes = seal(key, image.data, std::size_t(image.size));

    NewFile file;
    int error = file.create(path);
    if (error == 0)
        error = file.writeAndSync(sealedBytes);
    if (error != 0)
        throw cannotWrite(path, error);
    // Read back what reached the disk, through the new file's own name, before it replaces anything.
    {
        const QByteArray back = readWholeFile(file.path());
        const Image reread = open(key, back, path);
        const bool same = reread.size == image.size
                          && std::memcmp(reread.data, image.data, std::size_t(image.size)) == 0;
        sodium_memzero(reread.data, std::size_t(reread.size));
        sqlite3_free(reread.data);
        if (!same)
            throw AppError(
                dberr::DiskError, kSource,
                QStringLiteral("Could not encrypt the database '%1': the encrypted copy did not read back "
                               "the same. The database is left as it was.")
                    .arg(path));
    }
    // Opened before the replacement, because afterwards the path names the new file and the old
    // contents can be reached only through this descriptor. If the last part of the path is a
    // symbolic link the open fails, and the overwriting is left out. The leading colons pick the
    // system call over this namespace's open.
    const int original = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    error = file.replace(path);
    if (error != 0) {
        if (original >= 0)
            ::close(original);
        throw cannotWrite(path, error);
    }
    if (original >= 0) {
        overwrite(original);
        ::close(original);
    }
}

// open checks the whole file before anything is written, so a wrong key or a damaged chunk leaves
// the file as it is.
void decryptInPlace(const QString& path, const FileKey& key)
{
    const QByteArray bytes = readWholeFile(path);
    ClearImage image;
    const Image opened = open(key, bytes, path);
    // From here ClearImage owns the memory and wipes it, also when the write throws. The byte
    // array below only points into it, so image must outlive that call.
    image.data = opened.data;
    image.size = opened.size;
    writePrivateFile(
        path, QByteArray::fromRawData(reinterpret_cast<const char*>(image.data), qsizetype(image.size)));
}

// Returns the sealed bytes of the vacuumed database and does not write them; the file at path
// stays unchanged. The clear database exists in memory only, and the result opens with the same
// key.
QByteArray compacted(const QString& path, const FileKey& key, const std::function<void(sqlite3*)>& beforeVacuum)
{
    const Image image = open(key, readWholeFile(path), path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_deserialize(db, "main", image.data, image.size, image.size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    else
        sqlite3_free(image.data);
    if (rc == SQLITE_OK && beforeVacuum) {
        try {
            beforeVacuum(db);
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Built while the connection is still open, because it is made from db.
        const AppError error = detail::sqliteError(db, rc, kSource, QStringLiteral("compact the database"),
                                                   path);
        sqlite3_close(db);
        throw error;
    }
    sqlite3_int64 size = 0;
    // NOCOPY gives a pointer into the connection's own memory, so sealing must be finished before
    // the close and the pointer must not be freed.
    unsigned char* data = sqlite3_serialize(db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    QByteArray file = data ? seal(key, data, std::size_t(size)) : QByteArray();
    sqlite3_close(db);
    // seal returns at least a header and one chunk, so an empty result means that SQLite gave no
    // image.
    if (file.isEmpty())
        throw AppError(dberr::OutOfMemory, kSource, QStringLiteral("Out of memory."));
    return file;
}

// A second call for the same file replaces the earlier key. Whoever still holds the old one keeps
// it alive.
void rememberKey(const QString& path, std::shared_ptr<const FileKey> key)
{
    QMutexLocker hold(&keysLock());
    keys()[canonical(path)] = std::move(key);
}

// Returns null if no key is held for the file. The result shares ownership, so it stays valid even
// if another thread forgets the key meanwhile.
std::shared_ptr<const FileKey> rememberedKey(const QString& path)
{
    QMutexLocker hold(&keysLock());
    const auto found = keys().find(canonical(path));
    return found == keys().end() ? nullptr : found->second;
}

// Drops the map's share alone; the key lives on while others hold it. A path without an entry is
// no error.
void forgetKey(const QString& path)
{
    QMutexLocker hold(&keysLock());
    keys().erase(canonical(path));
}

// Builds the error and leaves the throwing to the caller.
AppError passwordNeeded(const QString& path)
{
    return AppError(
        dberr::PasswordNeeded, kSource,
        QStringLiteral("The database file '%1' is encrypted: it opens only with its master password.").arg(path));
}

}  // namespace kestrine::sealed
