/*
 * Lets SQLite work on an open descriptor instead of a path. newFileVfs registers the VFS once and
 * returns its name; after that SQLite drives the callbacks. vfsOpen decides what a name under
 * /proc/self/fd becomes: a duplicate of that descriptor, or a journal held in a heap vector. The
 * method table it stores in the file object then selects the matching read, write and close
 * functions. Names of another form go to the default VFS, as do library loading, randomness, sleep
 * and time.
 */
#include "platform/db/NewFileVfs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <vector>

namespace kestrine::detail {

namespace {

constexpr char kPrefix[] = "/proc/self/fd/";

// This must not return our own VFS, or the forwarding functions would call themselves without end;
// newFileVfs therefore registers it without making it the default.
sqlite3_vfs* system()
{
    return sqlite3_vfs_find(nullptr);
}

// The descriptor that `name` stands for, and what follows its number ("" for the database
// itself, "-journal" for its journal); -1 for any other name.
int descriptorOf(const char* name, const char** rest)
{
    if (!name || std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return -1;
    const char* p = name + sizeof kPrefix - 1;
    if (*p < '0' || *p > '9')
        return -1;
    long fd = 0;
    // The bound keeps the number from overflowing: a digit is added only while fd is below
    // 16777216, so the result is at most 167772159 and fits an int. Digits left over end up in
    // rest, and vfsOpen then refuses the name.
    while (*p >= '0' && *p <= '9' && fd < 1 << 24)
        fd = fd * 10 + (*p++ - '0');
    *rest = p;
    return int(fd);
}

// The file itself, read and written through its own descriptor. Nobody else can reach a file
// without a name, so its locks have nothing to guard against.
struct DescriptorFile {
    // SQLite hands the callbacks a sqlite3_file pointer that they cast back, so base has to stay
    // the first member; the same holds for MemoryFile.
    sqlite3_file base;
    int fd;
};

// The journal of a file without a name: it only has to roll back a statement of this program,
// and a killed program leaves nothing to roll back.
struct MemoryFile {
    sqlite3_file base;
    // A pointer, because SQLite supplies raw memory for the file object and runs no constructor or
    // destructor on it. vfsOpen allocates the vector and memoryClose deletes it.
    std::vector<char>* bytes;
};

int descriptorClose(sqlite3_file* f)
{
    ::close(reinterpret_cast<DescriptorFile*>(f)->fd);
    return SQLITE_OK;
}

// Loops until the amount is complete or the file ends, since pread may return less than asked. At
// the end of the file the rest of the buffer is zeroed, as SQLite requires with a short read: 4096
// bytes wanted at offset 4096 of a 5000-byte file give 904 bytes and 3192 zeros.
int descriptorRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    const int fd = reinterpret_cast<DescriptorFile*>(f)->fd;
    char* p = static_cast<char*>(buffer);
    int got = 0;
    while (got < amount) {
        const ssize_t n = ::pread(fd, p + got, size_t(amount - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        got += int(n);
    }
    if (got == amount)
        return SQLITE_OK;
    std::memset(p + got, 0, size_t(amount - got));
    return SQLITE_IOERR_SHORT_READ;
}

int descriptorWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    const int fd = reinterpret_cast<DescriptorFile*>(f)->fd;
    const char* p = static_cast<const char*>(buffer);
    int put = 0;
    while (put < amount) {
        const ssize_t n = ::pwrite(fd, p + put, size_t(amount - put), off_t(offset + put));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        put += int(n);
    }
    return SQLITE_OK;
}

int descriptorTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return ::ftruncate(reinterpret_cast<DescriptorFile*>(f)->fd, off_t(size)) == 0 ? SQLITE_OK
                                                                                   : SQLITE_IOERR_TRUNCATE;
}

int descriptorSync(sqlite3_file* f, int)
{
    return ::fdatasync(reinterpret_cast<DescriptorFile*>(f)->fd) == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

int descriptorSize(sqlite3_file* f, sqlite3_int64* size)
{
    struct stat st;
    if (::fstat(reinterpret_cast<DescriptorFile*>(f)->fd, &st) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = st.st_size;
    return SQLITE_OK;
}

int memoryClose(sqlite3_file* f)
{
    delete reinterpret_cast<MemoryFile*>(f)->bytes;
    return SQLITE_OK;
}

int memoryRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    const std::vector<char>& bytes = *reinterpret_cast<MemoryFile*>(f)->bytes;
    const sqlite3_int64 size = sqlite3_int64(bytes.size());
    // An offset at or past the end counts as nothing read, which also keeps the difference from
    // going negative.
    const int got = offset >= size ? 0 : int(std::min<sqlite3_int64>(amount, size - offset));
    if (got > 0)
        std::memcpy(buffer, bytes.data() + offset, size_t(got));
    if (got == amount)
        return SQLITE_OK;
    std::memset(static_cast<char*>(buffer) + got, 0, size_t(amount - got));
    return SQLITE_IOERR_SHORT_READ;
}

int memoryWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    std::vector<char>& bytes = *reinterpret_cast<MemoryFile*>(f)->bytes;
    // Growing through resize fills a gap between the old end and offset with zeros, like a hole in
    // a real file. A write inside the existing bytes leaves the size alone.
    if (size_t(offset) + size_t(amount) > bytes.size())
        bytes.resize(size_t(offset) + size_t(amount));
    std::memcpy(bytes.data() + offset, buffer, size_t(amount));
    return SQLITE_OK;
}

int memoryTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    std::vector<char>& bytes = *reinterpret_cast<MemoryFile*>(f)->bytes;
    if (size_t(size) < bytes.size())
        bytes.resize(size_t(size));
    return SQLITE_OK;
}

int memorySync(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int memorySize(sqlite3_file* f, sqlite3_int64* size)
{
    *size = sqlite3_int64(reinterpret_cast<MemoryFile*>(f)->bytes->size());
    return SQLITE_OK;
}

int noLock(sqlite3_file*, int)
{
    return SQLITE_OK;
}

int notReserved(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int noControl(sqlite3_file*, int, void*)
{
    return SQLITE_NOTFOUND;
}

int sectorSize(sqlite3_file*)
{
    return 4096;
}

int characteristics(sqlite3_file*)
{
    return SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}

sqlite3_io_methods ioMethods(int (*close)(sqlite3_file*), int (*read)(sqlite3_file*, void*, int, sqlite3_int64),
                             int (*write)(sqlite3_file*, const void*, int, sqlite3_int64),
                             int (*truncate)(sqlite3_file*, sqlite3_int64), int (*sync)(sqlite3_file*, int),
                             int (*size)(sqlite3_file*, sqlite3_int64*))
{
    sqlite3_io_methods m {};
    m.iVersion = 1;  // no shared memory (so never WAL) and no memory mapping
    m.xClose = close;
    m.xRead = read;
    m.xWrite = write;
    m.xTruncate = truncate;
    m.xSync = sync;
    m.xFileSize = size;
    m.xLock = noLock;
    m.xUnlock = noLock;
    m.xCheckReservedLock = notReserved;
    m.xFileControl = noControl;
    m.xSectorSize = sectorSize;
    m.xDeviceCharacteristics = characteristics;
    return m;
}

const sqlite3_io_methods kDescriptorMethods = ioMethods(descriptorClose, descriptorRead, descriptorWrite,
                                                        descriptorTruncate, descriptorSync, descriptorSize);
const sqlite3_io_methods kMemoryMethods = ioMethods(memoryClose, memoryRead, memoryWrite, memoryTruncate,
                                                    memorySync, memorySize);

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const char* rest = nullptr;
    const int fd = descriptorOf(name, &rest);
    // A null name, which SQLite passes for temporary files, lands here too. The default VFS then
    // puts its own methods into the file object.
    if (fd < 0)
        return system()->xOpen(system(), name, file, flags, outFlags);
    // Until a branch below sets pMethods the file counts as not opened, and SQLite does not call
    // xClose on it after an error.
    file->pMethods = nullptr;
    if (*rest == '\0' && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_TEMP_DB))) {
        // The file object gets a duplicate, so that descriptorClose does not close the caller's
        // descriptor. The close-on-exec flag keeps the duplicate out of programs started later.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return SQLITE_CANTOPEN;
        auto* f = reinterpret_cast<DescriptorFile*>(file);
        f->fd = own;
        f->base.pMethods = &kDescriptorMethods;
    } else if (std::strcmp(rest, "-journal") == 0 && (flags & SQLITE_OPEN_MAIN_JOURNAL)) {
        auto* f = reinterpret_cast<MemoryFile*>(file);
        f->bytes = new std::vector<char>;
        f->base.pMethods = &kMemoryMethods;
    } else {
        return SQLITE_CANTOPEN;  // a WAL or anything else: never asked for on these files
    }
    if (outFlags)
        *outFlags = flags;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    const char* rest = nullptr;
    if (descriptorOf(name, &rest) >= 0)
        return SQLITE_OK;  // a journal in memory goes with its handle
    return system()->xDelete(system(), name, syncFolder);
}

// The bare descriptor name exists; a name with something after the number does not. For
// /proc/self/fd/7 the result is 1, for /proc/self/fd/7-journal it is 0, so SQLite finds no
// leftover journal to roll back.
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    const char* rest = nullptr;
    if (descriptorOf(name, &rest) >= 0) {
        *result = *rest == '\0';  // no journal or WAL beside it ever has a name
        return SQLITE_OK;
    }
    return system()->xAccess(system(), name, flags, result);
}

// A descriptor name is returned unchanged, without resolving the link behind it, because the other
// callbacks recognise the file by this exact prefix.
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    const char* rest = nullptr;
    if (descriptorOf(name, &rest) < 0)
        return system()->xFullPathname(system(), name, size, out);
    if (int(std::strlen(name)) >= size)
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

void* vfsDlOpen(sqlite3_vfs*, const char* name)
{
    return system()->xDlOpen(system(), name);
}
void vfsDlError(sqlite3_vfs*, int size, char* out)
{
    system()->xDlError(system(), size, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return system()->xDlSym(system(), handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle)
{
    system()->xDlClose(system(), handle);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out)
{
    return system()->xRandomness(system(), size, out);
}
int vfsSleep(sqlite3_vfs*, int micros)
{
    return system()->xSleep(system(), micros);
}
int vfsCurrentTime(sqlite3_vfs*, double* now)
{
    return system()->xCurrentTime(system(), now);
}
int vfsLastError(sqlite3_vfs*, int size, char* out)
{
    return system()->xGetLastError(system(), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    // xCurrentTimeInt64 exists only from structure version 2 on, so the version is checked before
    // the pointer is read.
    return system()->iVersion >= 2 && system()->xCurrentTimeInt64 ? system()->xCurrentTimeInt64(system(), now)
                                                                  : SQLITE_ERROR;
}

}  // namespace

const char* newFileVfs()
{
    // Static, because SQLite keeps the pointer after registration instead of copying the
    // structure.
    static sqlite3_vfs vfs;
    static std::once_flag once;
    std::call_once(once, [] {
        // Registers the built-in VFSes, without which system() would be null below.
        sqlite3_initialize();
        vfs.iVersion = 2;
        // SQLite allocates szOsFile bytes for a file before vfsOpen chooses its kind, so the size
        // must cover the largest of the three, the default VFS's own file object included.
        vfs.szOsFile = std::max<int>({system()->szOsFile, int(sizeof(DescriptorFile)), int(sizeof(MemoryFile))});
        vfs.mxPathname = system()->mxPathname;
        vfs.zName = "kestrine-newfile";
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xDlOpen = vfsDlOpen;
        vfs.xDlError = vfsDlError;
        vfs.xDlSym = vfsDlSym;
        vfs.xDlClose = vfsDlClose;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsLastError;
        vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

}  // namespace kestrine::detail
