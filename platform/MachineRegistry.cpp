#include "platform/MachineRegistry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace kestrine {

namespace {

// Known system-information programs of the common desktops, in the order they are tried.
const QStringList kSystemInfoPrograms {
    QStringLiteral("kinfocenter"),
    QStringLiteral("hardinfo2"),
    QStringLiteral("hardinfo"),
    QStringLiteral("lshw-gtk"),
    QStringLiteral("gnome-system-monitor"),
    QStringLiteral("mate-system-monitor"),
};

const QMap<quint32, QString>& rootNames()
{
    static const QMap<quint32, QString> names {
        {RegRoot::ClassesRoot, QStringLiteral("HKEY_CLASSES_ROOT")},
        {RegRoot::CurrentUser, QStringLiteral("HKEY_CURRENT_USER")},
        {RegRoot::LocalMachine, QStringLiteral("HKEY_LOCAL_MACHINE")},
        {RegRoot::Users, QStringLiteral("HKEY_USERS")},
        {RegRoot::CurrentConfig, QStringLiteral("HKEY_CURRENT_CONFIG")},
    };
    return names;
}

QString trimmedKeyPath(QString path)
{
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

// "HKLM\Software" and "HKEY_LOCAL_MACHINE\Software" name the same key.
QString fullKeyPath(const QString& written)
{
    static const QMap<QString, QString> shortRoots {
        {QStringLiteral("HKCR"), QStringLiteral("HKEY_CLASSES_ROOT")},
        {QStringLiteral("HKCU"), QStringLiteral("HKEY_CURRENT_USER")},
        {QStringLiteral("HKLM"), QStringLiteral("HKEY_LOCAL_MACHINE")},
        {QStringLiteral("HKU"), QStringLiteral("HKEY_USERS")},
        {QStringLiteral("HKCC"), QStringLiteral("HKEY_CURRENT_CONFIG")},
    };
    QString path = trimmedKeyPath(written.trimmed()).toUpper();
    const qsizetype cut = path.indexOf(QLatin1Char('\\'));
    const QString root = path.left(cut < 0 ? path.size() : cut);
    if (shortRoots.contains(root))
        path.replace(0, root.size(), shortRoots.value(root));
    return path;
}

// A quoted text starting at `at`, with \\ and \" as escapes; `at` ends past the closing quote.
std::optional<QString> quoted(const QString& line, qsizetype& at)
{
    if (at >= line.size() || line[at] != QLatin1Char('"'))
        return std::nullopt;
    QString text;
    for (++at; at < line.size(); ++at) {
        const QChar c = line[at];
        if (c == QLatin1Char('"')) {
            ++at;
            return text;
        }
        if (c == QLatin1Char('\\') && at + 1 < line.size())
            ++at;
        text += line[at];
    }
    return std::nullopt;
}

std::optional<QByteArray> hexBytes(const QString& list)
{
    QByteArray bytes;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint byte = item.trimmed().toUInt(&ok, 16);
        if (!ok || byte > 0xFF)
            return std::nullopt;
        bytes.append(static_cast<char>(byte));
    }
    return bytes;
}

// The value part after "name"=; nothing when it is not a form this reader knows.
std::optional<MachineRegistry::Value> value(const QString& written)
{
    if (written.startsWith(QLatin1Char('"'))) {
        qsizetype at = 0;
        const auto text = quoted(written, at);
        if (!text || !written.mid(at).trimmed().isEmpty())
            return std::nullopt;
        return MachineRegistry::Value {RegType::String, text->toUtf8() + '\0'};
    }
    if (written.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = written.mid(6).trimmed();
        bool ok = false;
        const quint32 number = digits.toUInt(&ok, 16);
        if (!ok || digits.size() > 8)
            return std::nullopt;
        QByteArray data(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return MachineRegistry::Value {RegType::Number32, data};
    }
    if (written.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
        quint32 type = RegType::Binary;
        qsizetype colon = written.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        const QString head = written.left(colon).toLower();
        if (head != QLatin1String("hex")) {
            if (!head.startsWith(QLatin1String("hex(")) || !head.endsWith(QLatin1Char(')')))
                return std::nullopt;
            bool ok = false;
            type = head.mid(4, head.size() - 5).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
        }
        const auto bytes = hexBytes(written.mid(colon + 1));
        if (!bytes)
            return std::nullopt;
        return MachineRegistry::Value {type, *bytes};
    }
    return std::nullopt;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

MachineRegistry::MachineRegistry(QStringList files, QStringList programFolders)
    : files_(std::move(files)), programFolders_(std::move(programFolders))
{ }

std::unique_ptr<MachineRegistry> MachineRegistry::system()
{
    QStringList folders =
        QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    QStringList files;
    for (auto it = folders.crbegin(); it != folders.crend(); ++it)
        files << *it + QStringLiteral("/Pellucor/MachineRegistry.reg");
    const QStringList path =
        QString::fromLocal8Bit(qgetenv("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return std::make_unique<MachineRegistry>(files, path);
}

MachineRegistry::Keys MachineRegistry::parse(const QByteArray& content, Keys keys)
{
    QStringDecoder decode(QStringConverter::encodingForData(content).value_or(QStringConverter::Utf8));
    QString text = decode(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Long hex lists go on over lines that end in a backslash.
    QStringList lines;
    QString pending;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.endsWith(QLatin1Char('\\')) && !line.startsWith(QLatin1Char('['))) {
            line.chop(1);
            pending += line;
            continue;
        }
        lines << pending + line;
        pending.clear();
    }
    if (!pending.isEmpty())
        lines << pending;

    Values* current = nullptr;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2);
            if (name.startsWith(QLatin1Char('-'))) {
                keys.remove(fullKeyPath(name.mid(1)));
                current = nullptr;
            } else {
                current = &keys[fullKeyPath(name)];
            }
            continue;
        }
        if (!current)
            continue;
        QString name;
        qsizetype at = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            at = 1;
        } else if (const auto n = quoted(line, at)) {
            name = *n;
        } else {
            continue;
        }
        const QString rest = line.mid(at).trimmed();
        if (!rest.startsWith(QLatin1Char('=')))
            continue;
        const QString written = rest.mid(1).trimmed();
        if (written == QLatin1String("-")) {
            current->remove(name.toUpper());
        } else if (const auto v = value(written)) {
            current->insert(name.toUpper(), *v);
        }
    }
    return keys;
}

QString MachineRegistry::findSystemInfoProgram() const
{
    if (programFolders_.isEmpty())
        return {};
    for (const QString& name : kSystemInfoPrograms) {
        const QString found = QStandardPaths::findExecutable(name, programFolders_);
        if (!found.isEmpty())
            return QDir::toNativeSeparators(found);
    }
    return {};
}

long MachineRegistry::RegOpenKeyExA(quint32 root, const QString& subKey, quint32, quint32 access, RegKey* key)
{
    if (key)
        *key = 0;
    const QString rootName = rootNames().value(root);
    if (rootName.isEmpty() || !key)
        return RegResult::InvalidHandle;
    // Only reads are answered; a request for the right to write is refused, as the registry
    // refuses it on a machine-wide key to a user who may not change it.
    constexpr quint32 kViewFlags = 0x0100 | 0x0200;  // 64-bit and 32-bit views
    if (access & ~(RegAccess::Read | kViewFlags))
        return RegResult::AccessDenied;

    const QString sub = trimmedKeyPath(subKey);
    const QString path = (sub.isEmpty() ? rootName : rootName + QLatin1Char('\\') + sub).toUpper();
    Keys keys;
    for (const QString& file : files_)
        keys = parse(readFile(file), std::move(keys));
    bool found = keys.contains(path);
    Values values = keys.value(path);
    const QString systemInfo =
        (rootNames().value(RegRoot::LocalMachine) + QLatin1Char('\\') + kSystemInfoKey).toUpper();
    if (path == systemInfo && !values.contains(kSystemInfoValue.toUpper())) {
        const QString program = findSystemInfoProgram();
        if (!program.isEmpty()) {
            values.insert(kSystemInfoValue.toUpper(), {RegType::String, program.toUtf8() + '\0'});
            found = true;
        }
    }
    if (!found)
        return RegResult::FileNotFound;
    *key = next_++;
    open_[*key] = values;
    return RegResult::Success;
}

long MachineRegistry::RegQueryValueExA(RegKey key, const QString& valueName, quint32* type, QByteArray* data,
                                       quint32* size)
{
    const auto open = open_.find(key);
    if (open == open_.end())
        return RegResult::InvalidHandle;
    const auto found = open->second.constFind(valueName.toUpper());
    if (found == open->second.cend())
        return RegResult::FileNotFound;
    if (type)
        *type = found->type;
    const auto length = static_cast<quint32>(found->data.size());
    if (data && size && length > *size) {
        *size = length;
        return RegResult::MoreData;
    }
    if (data)
        *data = found->data;
    if (size)
        *size = length;
    return RegResult::Success;
}

long MachineRegistry::RegCloseKey(RegKey key)
{
    return open_.erase(key) ? RegResult::Success : RegResult::InvalidHandle;
}

}  // namespace kestrine
