#pragma once
// SQLite's way to a file that has no name yet (platform/PrivateFile.h's NewFile): a VFS that
// opens "/proc/self/fd/N" as the descriptor N itself and keeps that file's journal in memory;
// SQLite's own unix VFS would follow the link to the file's old name and make a new file there.
// Every other name goes to the system's default VFS unchanged, so a connection opened through
// it reaches ordinary files as usual and can attach (VACUUM INTO) a file without a name.
#include <QString>

namespace kestrine::detail {

// The VFS's name for sqlite3_open_v2, registered on first use.
const char* newFileVfs();

}  // namespace kestrine::detail
