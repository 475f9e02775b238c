#pragma once
// The registry reads the program makes, as the system's registry functions answer them: open a
// key under a predefined root, query a value's type and data, close the key. On Windows this is
// the real registry; elsewhere a machine-wide file in the registry's export form, plus what the
// desktop itself tells (MachineRegistry.h). String data is UTF-8 with its terminating zero, as
// the registry stores it; a 32-bit number is four bytes, low byte first.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace kestrine {

namespace RegRoot {
constexpr quint32 ClassesRoot = 0x80000000;
constexpr quint32 CurrentUser = 0x80000001;
constexpr quint32 LocalMachine = 0x80000002;
constexpr quint32 Users = 0x80000003;
constexpr quint32 CurrentConfig = 0x80000005;
}  // namespace RegRoot

namespace RegAccess {
constexpr quint32 Read = 0x20019;  // query values, list and watch sub-keys
constexpr quint32 AllAccess = 0x2003F;  // read and write
}  // namespace RegAccess

namespace RegType {
constexpr quint32 String = 1;
constexpr quint32 ExpandString = 2;
constexpr quint32 Binary = 3;
constexpr quint32 Number32 = 4;
constexpr quint32 MultiString = 7;
}  // namespace RegType

namespace RegResult {
constexpr long Success = 0;
constexpr long FileNotFound = 2;
constexpr long AccessDenied = 5;
constexpr long InvalidHandle = 6;
constexpr long MoreData = 234;
}  // namespace RegResult

using RegKey = quintptr;

// Where the system-information program is registered.
inline const QString kSystemInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString kSystemInfoValue = QStringLiteral("PATH");
inline const QString kSystemInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString kSystemInfoLocationValue = QStringLiteral("MSINFO");

class Registry {
public:
    virtual ~Registry() = default;
    virtual long RegOpenKeyExA(quint32 root, const QString& subKey, quint32 options, quint32 access,
                               RegKey* key) = 0;
    // *size: the buffer's size on the way in, the value's size on the way out; a value larger
    // than the buffer gives MoreData and no data.
    virtual long RegQueryValueExA(RegKey key, const QString& valueName, quint32* type, QByteArray* data,
                                  quint32* size) = 0;
    virtual long RegCloseKey(RegKey key) = 0;
};

// This machine's registry: the real one on Windows, MachineRegistry::system() elsewhere.
std::unique_ptr<Registry> systemRegistry();

}  // namespace kestrine
