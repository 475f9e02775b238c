/*
 * Puts a size check between SQLite and its files for the length of a scope. The constructor routes
 * two VFSs through one shared open(), which places a small File header before the real file's own
 * memory and hands SQLite the wrapper's method table. Those methods pass their calls on to the
 * real file, except that xWrite refuses to go past the limit and memory mapping is turned down.
 * The limit and the saved pointers are static, so only one FullDisk may live at a time, and
 * connections opened under it must be closed before it goes.
 */
#pragma once
// A disk that fills up, as SQLite meets it: while a FullDisk lives, every write through SQLite
// that would make a file larger than the given size fails the way a full disk fails (SQLITE_FULL,
// as the system's own layer reports ENOSPC). It wraps the default VFS and stands in for it, and
// the record engine's VFS of files without a name, which writes through its own descriptors.
#include "platform/db/NewFileVfs.h"

#include <sqlite3.h>

class FullDisk {
public:
    explicit FullDisk(sqlite3_int64 bytes)
    {
        limit() = bytes;
        real() = sqlite3_vfs_find(nullptr);
        vfs_ = *real();
        vfs_.zName = "kestrine-full-disk";
        // SQLite allocates szOsFile bytes for each file it opens, so the header's size is added to
        // what the real layer needs: 16 and 120 would make 136.
        vfs_.szOsFile = int(sizeof(File)) + real()->szOsFile;
        vfs_.xOpen = &open;
        realOpen() = real()->xOpen;
        sqlite3_vfs_register(&vfs_, 1);
        // That one is registered once for the whole run: it is wrapped where it stands.
        unnamed() = sqlite3_vfs_find(kestrine::detail::newFileVfs());
        unnamedOpen() = unnamed()->xOpen;
        unnamed()->xOpen = &open;
        unnamed()->szOsFile += int(sizeof(File));
    }
    // Undoes the constructor in reverse. The real VFS becomes the default again before the copy is
    // unregistered, so SQLite is not left to pick a default itself.
    ~FullDisk()
    {
        unnamed()->szOsFile -= int(sizeof(File));
        unnamed()->xOpen = unnamedOpen();
        sqlite3_vfs_register(real(), 1);
        sqlite3_vfs_unregister(&vfs_);
    }
    // SQLite keeps the address of vfs_ while it is registered, so the object must stay where it
    // is.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* inner;
    };

    // SQLite calls open() and the file methods as plain function pointers with no FullDisk at
    // hand, hence static state.
    static sqlite3_int64& limit()
    {
        static sqlite3_int64 bytes = 0;
        return bytes;
    }
    static sqlite3_vfs*& real()
    {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    using Open = int (*)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*);
    static Open& realOpen()
    {
        static Open open = nullptr;
        return open;
    }
    static sqlite3_vfs*& unnamed()
    {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static Open& unnamedOpen()
    {
        static Open open = nullptr;
        return open;
    }
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        // The real file lives directly behind the header, in the extra room that szOsFile asked
        // for.
        file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
        file->base.pMethods = nullptr;
        const int rc = vfs == unnamed() ? unnamedOpen()(vfs, name, file->inner, flags, outFlags)
                                        : realOpen()(real(), name, file->inner, flags, outFlags);
        // SQLite calls xClose whenever pMethods is set, even after a failed open. Ours therefore
        // follows the real file's: null when there is nothing to close, set when there is.
        if (file->inner->pMethods)
            file->base.pMethods = &methods();
        return rc;
    }

    static const sqlite3_io_methods& methods()
    {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io {};
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
            io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
                return inner(f)->pMethods->xRead(inner(f), b, n, at);
            };
            io.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
                // The limit holds for each file by itself and counts where the write ends. With
                // 8192, 4096 bytes at offset 4096 still fit, while the same write at 8192 fails;
                // overwriting earlier pages goes on working.
                if (at + n > limit())
                    return SQLITE_FULL;
                return inner(f)->pMethods->xWrite(inner(f), b, n, at);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return inner(f)->pMethods->xTruncate(inner(f), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return inner(f)->pMethods->xFileSize(inner(f), size);
            };
            io.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
            io.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return inner(f)->pMethods->xFileControl(inner(f), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
            };
            io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
                return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, p);
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
            io.xShmUnmap = [](sqlite3_file* f, int remove) {
                return inner(f)->pMethods->xShmUnmap(inner(f), remove);
            };
            // No memory-mapped reads: every page goes through xRead and xWrite.
            io.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** p) {
                *p = nullptr;
                // A null page together with SQLITE_OK sends SQLite back to xRead; an error code
                // would fail the read.
                return SQLITE_OK;
            };
            io.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
            return io;
        }();
        return m;
    }

    sqlite3_vfs vfs_ {};
};
