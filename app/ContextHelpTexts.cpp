/*
 * Holds the table of right-click explanations and finds the entry for one control. An entry is
 * identified by the object names of the window and the control together, and these must equal the
 * names the widgets carry at run time. ContextHelp takes both names from the widget that was
 * clicked and shows nothing when no entry matches, so renaming a widget without changing its entry
 * here silently removes its explanation. The table is built at the first lookup and then kept
 * unchanged for the rest of the run.
 */
#include "app/ContextHelpTexts.h"

namespace kestrine {

namespace {

// Builds the whole table by value. Each row gives window, control, title and text in the order the
// struct declares them; all four are strings, so the compiler accepts two swapped fields and the
// entry is then not found or shows the wrong words. Long texts are split into adjacent literals
// that the compiler joins without adding anything, so the blank between two words has to stand
// inside one of the pieces.
QList<ContextHelpText> makeTexts()
{
    // These three are window object names, compared with what window->objectName() returns. They
    // are not shown to the user.
    const QString main = QStringLiteral("frmMainLogin");
    const QString password = QStringLiteral("frmNewPassword");
    const QString days = QStringLiteral("frmDays");
    // The texts are the program's own, blanks and spelling as they have always been.
    const QString searchOptions = QStringLiteral(
        "This contains 3 buttons, Web Site Name, User Name, and Browse.  To search for a Web Site "
        "you need to click on Web Site Name.  To search for all Login's for a particullar user or "
        "account then click on User Name. And to return to Browse you need to click on Browse.  "
        "Please note that while searching for either Web Site or User the Database Controls are "
        "disabled.  To return to ALL Records you need to select Browse.");
    // Control names repeat from window to window, so the name alone does not identify a row:
    // Label1 is the user name in frmMainLogin and the new password in frmNewPassword, and Frame1
    // occurs in both frmMainLogin and frmDays. Within one window each control has one row. Two
    // rows may share a text, as Frame1 and optUserName of frmMainLogin do with searchOptions, so
    // an edit to that text changes both popups.
    return {
        {main, QStringLiteral("cmdCopyName"), QStringLiteral("Copy Name "),
         QStringLiteral("This will copy your Login Name so that you can paste it into the sign on "
                        "log for the web site.  This will work with most sites.")},
        {main, QStringLiteral("cmdCopyPass"), QStringLiteral("Copy Password"),
         QStringLiteral("This will copy your password so you can paste the password into the sign "
                        "on log for the web site.  This should work on most sites.")},
        {main, QStringLiteral("cmdCopyWebAdd"), QStringLiteral("Copy Address"),
         QStringLiteral("This will copy the web address so you can paste it into your web "
                        "browser's navigation box.")},
        {main, QStringLiteral("cmdRequestPass"), QStringLiteral("Generate Password"),
         QStringLiteral("Clicking this button will generate a password based on the type password "
                        "you have selected from the Menu.  If you have Auto Password generation, "
                        "ON, clicking this button will generate another password.")},
        {main, QStringLiteral("Data1"), QStringLiteral("Database Control"),
         QStringLiteral("Use this control to move from one record to another.  Clicking on the far "
                        "left button will take you to the First Record, clicking on the middle left "
                        "button will move to the previous record.  Clicking on the middle right "
                        "button will move you to the Next Record.  And clicking on the far Right "
                        "button will take you to the Last Record")},
        {main, QStringLiteral("Frame1"), QStringLiteral("Search Options"), searchOptions},
        {main, QStringLiteral("Frame2"), QStringLiteral("Find Records"),
         QStringLiteral("You use these controls to move from one record to another within the "
                        "FOUND SET.  These controls work like the Database Controls but will only "
                        "move between the records which match your find request")},
        {main, QStringLiteral("Label1"), QStringLiteral("User Name"),
         QStringLiteral("This is the name of the User or Account Number that you want to identify, "
                        "but is not necessary the same as the Login Name. You can store up to 8 "
                        "different names or accounts.")},
        {main, QStringLiteral("Label2"), QStringLiteral("Web Site Name"),
         QStringLiteral("This is the Name of the Web Site, but not the WWW Address of the Site.  Use "
                        "this for a short name  to identify the site.  ex. HotMail, Microsoft Home, "
                        "My Home Page. ")},
        {main, QStringLiteral("Label3"), QStringLiteral("Login Name"),
         QStringLiteral("This is your Login Name.  The data you see here is automatically encrypted "
                        "prior to being written to your database, and then is decrypted for you to "
                        "read.")},
        {main, QStringLiteral("Label4"), QStringLiteral("Password"),
         QStringLiteral("This is your password.The data you see here is automatically encrypted "
                        "prior to being written to your database, and then is decrypted for you to "
                        "read.\r\nFor added security Kestrine will generate a password for you to "
                        "eliminate the common passwords everyone uses, ie. birthdate, home "
                        "address.")},
        {main, QStringLiteral("Label5"), QStringLiteral("Web Site Address"),
         QStringLiteral("This is the WWW Address of the Web Site.")},
        {main, QStringLiteral("Label6"), QStringLiteral("Comments"),
         QStringLiteral("You can use this for any extra information you need for this site. ")},
        {main, QStringLiteral("Label7"), QStringLiteral("Type Site"),
         QStringLiteral("This is the Type of Site. ex. Mail, Stocks, Affiliate")},
        {main, QStringLiteral("optBrowse"), QStringLiteral("Browse"),
         QStringLiteral("To return to Browse Mode you need to click on Browse.  If this button is "
                        "selected and the word Browse is a blue color you are in the Browse Mode.  "
                        "Please note that while searching for either Web Site or User the Database "
                        "Controls are disabled.  To return to ALL Records you need to select "
                        "Browse.")},
        {main, QStringLiteral("optSiteName"), QStringLiteral("Web Site Name"),
         QStringLiteral("To search for a Web Site you need to click on Web Site Name.  Once "
                        "selected the control to the right will be enabled and you can enter your "
                        "search  request in the text box.  As you type your search string, Kestrine "
                        "will perform a quick search and will start finding records which match the "
                        "characters in your string.  Typing additional characters will reduce the "
                        "found set of records.")},
        {main, QStringLiteral("optUserName"), QStringLiteral("Search Options"), searchOptions},
        {password, QStringLiteral("chkNoPassWord"), QStringLiteral("No Password Protection"),
         QStringLiteral("Click here if you do not want to use password protection.")},
        {password, QStringLiteral("Label1"), QStringLiteral("New Password"),
         QStringLiteral("Enter your new password or leave blank if you do not want to use a "
                        "password.")},
        {password, QStringLiteral("Label2"), QStringLiteral("Confirm Password"),
         QStringLiteral("You must reenter your password here to confirm.")},
        {password, QStringLiteral("Label3"), QStringLiteral("Old Password"),
         QStringLiteral("This is your old password.")},
        {days, QStringLiteral("Frame1"), QStringLiteral("Days Between Backups"),
         QStringLiteral("Number of days between database backups.")},
        {days, QStringLiteral("txtReminderDays"), QStringLiteral("Reminder Days"),
         QStringLiteral("This is the number of days prior to your next back up, in which you will "
                        "receive  your reminder to Back Up your database")},
    };
}

}  // namespace

// Gives access to the one shared table. The reference stays valid until the program's static
// objects are destroyed, and it is const, so callers cannot alter the entries for one another.
const QList<ContextHelpText>& contextHelpTexts()
{
    // A static inside the function is initialised at the first call, and C++ guarantees that this
    // happens once even if two threads arrive together. The table therefore does not depend on the
    // order in which other global objects are set up.
    static const QList<ContextHelpText> texts = makeTexts();
    return texts;
}

// Returns a copy of the matching entry, or no value when there is none, so a caller must test the
// result before using it. Names are compared exactly, including case: chkNoPassWord matches,
// chkNoPassword does not.
std::optional<ContextHelpText> contextHelpFor(const QString& window, const QString& control)
{
    // The first row with both names equal wins, so a second row for the same pair would never be
    // shown. Asking for Frame1 in frmDays passes over the Frame1 row of frmMainLogin, whose window
    // differs, and ends at "Days Between Backups".
    for (const ContextHelpText& entry : contextHelpTexts())
        if (entry.window == window && entry.control == control)
            return entry;
    return std::nullopt;
}

}  // namespace kestrine
