/*
 * Fills the shared values at start-up, first with fixed ones and then from the settings store.
 * initProgramValues must run before readSettings, which builds the fallback database path from
 * StartDirectory. writeFirstStartValues belongs before readSettings too, or a first run reads
 * RequestMaint as empty.
 */
#include "shell/ProgramValues.h"

#include <QDir>

#include "shell/AppState.h"
#include "platform/TextConvert.h"

namespace kestrine {

QString buildVersionText(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3     October 1999").arg(major).arg(minor).arg(revision);
}

void initProgramValues(SharedValues& values, const QString& currentDirectory, const QDate& today)
{
    values.ErrorMessagesOn = false;
    values.productName = QStringLiteral("Kestrine");
    values.StartDirectory = currentDirectory;
    values.today = today;
    // Month and day without the year: 7 March gives "0307".
    values.BackupStamp = today.toString(QStringLiteral("MMdd"));
    values.OtherDatabaseLoaded = false;
    values.colourRed = 255;
    values.colourBlack = 0;
    // 255 * 65536, blue being the high byte; unlike the other two colours it is kept as text.
    values.colourBlue = QStringLiteral("16711680");
}

bool writeFirstStartValues(const CRegSettings& settings, const QDate& today)
{
    // Any text that is not empty counts as done, even "False".
    if (!settings.GetSetting(kSettings, kFirstStartMarker).isEmpty())
        return false;
    settings.SaveSetting(kSettings, kFirstStartMarker, QStringLiteral("True"));
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("AutoGenPass"), QStringLiteral("1")},
        {QStringLiteral("BackDate"), toShortDate(today)},
        {QStringLiteral("BothPass"), QStringLiteral("False")},
        {QStringLiteral("FourCharacters"), QStringLiteral("False")},
        {QStringLiteral("LetterPass"), QStringLiteral("False")},
        {QStringLiteral("NumberPass"), QStringLiteral("False")},
        {QStringLiteral("RequestMaint"), QStringLiteral("False")},
        {QStringLiteral("SixCharacters"), QStringLiteral("True")},
        {QStringLiteral("TenCharacters"), QStringLiteral("False")},
        {QStringLiteral("TwelveCharacters"), QStringLiteral("False")},
    };
    for (const auto& [key, value] : values)
        settings.SaveSetting(kSettings, key, value);
    return true;
}

QString defaultDatabasePathFor(const QString& startDirectory)
{
    // Appended as it is, so a root folder gives two separators in a row.
    return startDirectory + QDir::separator() + QStringLiteral("Travik.mdb");
}

namespace {

// The converter returns an optional; when that is empty the target keeps its value, so callers set
// the default beforehand.
template <typename T, typename Convert>
void readInto(T& target, const QString& text, Convert convert)
{
    if (const auto value = convert(text))
        target = *value;
}

}  // namespace

void readSettings(const CRegSettings& s, SharedValues& values)
{
    const auto get = [&s](const QString& key, const QString& def = QString()) {
        return s.GetSetting(kSettings, key, def);
    };

    for (int slot = 0; slot < 8; ++slot)
        values.UserNames[slot] = s.GetSetting(kUsers, userSlotKey(slot));

    values.MaintenanceRequested = get(QStringLiteral("RequestMaint"));
    // Set anew on each call, so a rejected setting gives 30 and not the value of an earlier read.
    values.ClearClipboardSeconds = kDefaultClearClipboardSeconds;
    readInto(values.ClearClipboardSeconds, get(QStringLiteral("ClearClipboardSeconds")),
             [](const QString& text) {
                 // "-5" is turned into no value and leaves the 30 standing, while "0" passes and
                 // means copies stay.
                 const auto seconds = textToSmallInt(text);
                 return seconds && *seconds >= 0 ? seconds : std::nullopt;
             });

    readInto(values.ErrorMessagesOn, get(QStringLiteral("ShowErrors"), QStringLiteral("False")), textToBoolean);

    values.DefaultDatabasePath = get(QStringLiteral("DefaultDataFile"));
    // GetSetting gives the empty default for a missing and an empty value alike, so both end up
    // here.
    if (values.DefaultDatabasePath.isEmpty())
        values.DefaultDatabasePath = defaultDatabasePathFor(values.StartDirectory);
}

}  // namespace kestrine
