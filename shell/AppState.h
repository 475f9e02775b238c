#pragma once
// The program-wide values: one object owned by the start-up sequence and passed by reference.
#include <QDate>
#include <QString>
#include <array>

#include "shell/CRegSettings.h"
#include "platform/Errors.h"
#include "records/cipher/FieldCipher.h"

namespace kestrine {

class Prompts;

// The master password as the settings keep it in Login, for the run: read at start-up, changed
// only when the master-password store writes Login.
struct MasterPasswordState {
    QString stored;  // its stored form: an Argon2id hash or an older enciphered text; empty: none
    // False when Login held something other than one plain text (an unquoted hash reads as a
    // list): stored is then its text as written in the file, and only a hash counts.
    bool plainText = true;
    bool isSet() const { return !stored.isEmpty(); }
};

// Seconds before a copied login name or password leaves the clipboard, when the setting
// ClearClipboardSeconds is missing, negative or does not convert.
inline constexpr qint16 kDefaultClearClipboardSeconds = 30;

struct AppState {
    AppState(Prompts& prompts);

    Prompts& prompts;
    CRegSettings settings;
    ErrorReporter errors;  // reads ErrorMessagesOn on every report

    // Identity
    QString productName = QStringLiteral("Kestrine");  // title of most boxes and windows
    QString appTitle = QStringLiteral("Travik");  // title of boxes given none
    QString versionText;

    // Start-up values
    QString StartDirectory;
    QDate today;
    QString BackupStamp;
    bool OtherDatabaseLoaded = false;
    bool ErrorMessagesOn = false;
    QString DefaultDatabasePath;

    // Mode colours, 24-bit with red in the low byte
    int colourRed = 255;
    int colourBlack = 0;
    QString colourBlue = QStringLiteral("16711680");

    CipherKeys cipherKeys;  // the field cipher's constants, from the settings

    // Read from the settings at start-up
    MasterPasswordState masterPassword;
    std::array<QString, 8> UserNames;
    QString MaintenanceRequested;  // read as a Boolean where it is used
    qint16 ClearClipboardSeconds = kDefaultClearClipboardSeconds;  // 0: copies stay
    bool BackupReminderOn = false;
    QDate LastBackupDate;
    QString LastBackupDateText;  // "mm/dd/yyyy"
    QString LastBackupDateStored;  // BackDate as stored (the user's short date form), readable or not
    qint16 DaysBetweenBackups = 0;
    QString DaysBetweenBackupsText;
    qint16 ReminderLeadDays = 0;

    // Backup schedule, as the schedule computes it at start-up and after each change
    QString NextBackupText;
    qint16 DaysUntilBackup = 0;
};

}  // namespace kestrine
