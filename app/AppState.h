#pragma once
// The program-wide values: one object owned by the start-up sequence and passed by reference.
#include <QDate>
#include <QString>
#include <array>

#include "app/CRegSettings.h"
#include "platform/Errors.h"
#include "records/cipher/FieldCipher.h"

namespace kestrine {

class Prompts;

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
    QString LoginStored;  // the master password's stored form as read
    QString MasterPassword;  // its stored form now; empty: none set
    // False when Login held something other than one plain text (an unquoted hash reads as a
    // list): the two above are then its text as written in the file, and only a hash counts.
    bool MasterPasswordPlainText = true;
    std::array<QString, 8> UserNames;
    QString MaintenanceRequested;  // read as a Boolean where it is used
    bool AutoGenerate = false;
    qint16 ClearClipboardSeconds = kDefaultClearClipboardSeconds;  // 0: copies stay
    QString LetterPass, NumberPass, BothPass;
    QString SixCharacters, FourCharacters, TenCharacters, TwelveCharacters;
    bool BackupReminderOn = false;
    QDate LastBackupDate;
    QString LastBackupDateText;  // "mm/dd/yyyy"
    QString LastBackupDateStored;  // BackDate as stored (the user's short date form), readable or not
    qint16 DaysBetweenBackups = 0;
    QString DaysBetweenBackupsText;
    qint16 ReminderLeadDays = 0;
    qint16 ViewSize = 0;  // 1 compact, 2 full

    // Backup schedule (filled by the schedule when it lands)
    QString NextBackupText;
    qint16 DaysUntilBackup = 0;
};

}  // namespace kestrine
