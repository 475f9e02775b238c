#pragma once
// The registry where the system has none: read-only keys and values from machine-wide files in
// the registry's export form ("REGEDIT4", [key] lines, "name"="text", dword:, hex:, hex(n):),
// and the desktop's system-information program, when one is installed, as the registered
// system-information program unless a file names one.
#include <QMap>
#include <QStringList>
#include <map>

#include "platform/Registry.h"

namespace kestrine {

class MachineRegistry : public Registry {
public:
    // Files read in order, a later one replacing an earlier one's values; the folders where the
    // system-information programs are looked for.
    MachineRegistry(QStringList files, QStringList programFolders);

    // Pellucor/MachineRegistry.reg in each machine-wide configuration folder (XDG_CONFIG_DIRS,
    // the first one winning), and the folders of PATH.
    static std::unique_ptr<MachineRegistry> system();

    long RegOpenKeyExA(quint32 root, const QString& subKey, quint32 options, quint32 access,
                       RegKey* key) override;
    long RegQueryValueExA(RegKey key, const QString& valueName, quint32* type, QByteArray* data,
                          quint32* size) override;
    long RegCloseKey(RegKey key) override;

    struct Value {
        quint32 type = 0;
        QByteArray data;
    };
    using Values = QMap<QString, Value>;  // by upper-case value name; "" is the default value
    using Keys = QMap<QString, Values>;  // by upper-case full key path, root name first

    // One file's text applied over the keys read so far; lines it cannot read are skipped.
    static Keys parse(const QByteArray& content, Keys keys = {});

private:
    QString findSystemInfoProgram() const;

    QStringList files_;
    QStringList programFolders_;
    std::map<RegKey, Values> open_;
    RegKey next_ = 1;
};

}  // namespace kestrine
