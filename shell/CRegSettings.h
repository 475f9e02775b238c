#pragma once
// The per-user settings store: texts addressed by section and key. Kept in QSettings' native
// format; every call opens the store afresh, so nothing is cached between calls. A settings file
// that a write creates is its owner's alone (mode 0600, a new folder 0700).
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kestrine {

class CRegSettings {
public:
    CRegSettings();

    QString Company() const { return company_; }
    void setCompany(const QString& company);  // trimmed; empty restores the generic root
    QString AppName() const { return appName_; }
    void setAppName(const QString& appName);  // trimmed; empty restores the product name

    // The stored text, or `defaultValue` when the section, the value or its data is missing,
    // or the read fails.
    QString GetSetting(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // Creates what is missing; true when the write reached the store.
    bool SaveSetting(const QString& section, const QString& key, const QString& setting) const;
    // Several keys of one section, written in one go: each value exactly as SaveSetting would
    // write it, the store synced once. True when the write reached the store.
    bool SaveSettings(const QString& section, const QList<std::pair<QString, QString>>& values) const;
    // With a key, that value; with an empty key, the whole section.
    bool DeleteSetting(const QString& section, const QString& key = QString()) const;

    // The section path as the user would find it ("Software\Pellucor\Kestrine\Settings").
    QString sectionPath(const QString& section) const;

    // A value that a hand edit or another program may have written, for a caller that must not
    // take a value it cannot read for a missing one: nothing when the key is missing; otherwise
    // its text and whether the store read it as one plain text. In the settings file an unquoted
    // text with commas reads as a list: it comes as its items joined by commas. Any other value
    // comes as it stands on its line in the file; where there is no such line (the Windows
    // registry), as the store's own text for it, which may be empty.
    struct WrittenSetting {
        QString text;
        bool plainText = true;
    };
    std::optional<WrittenSetting> GetWrittenSetting(const QString& section, const QString& key) const;
    // Where the store keeps its values, as the user would find it: the settings file's path, or
    // on Windows the registry key of the section.
    QString location(const QString& section) const;

    static QString genericRoot();
    static QString productName();

private:
    QString company_;
    QString appName_;
};

inline const QString kSettings = QStringLiteral("Settings");
inline const QString kUsers = QStringLiteral("Users");

// The key of a user-name slot (0 to 7) in section "Users": "UserOne" to "UserEight".
inline QString userSlotKey(int slot)
{
    static const char* const keys[] = {"UserOne",  "UserTwo", "UserThree", "UserFour",
                                       "UserFive", "UserSix", "UserSeven", "UserEight"};
    return QString::fromLatin1(keys[slot]);
}

}  // namespace kestrine
