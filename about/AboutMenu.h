#pragma once
// The main window's "&About" command: takes the main window out of the top-most band and shows
// the About window modally; OK or Esc there puts it back.
#include <QObject>

class QAction;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
class MainWindowStacking;

class AboutMenu : public QObject {
    Q_OBJECT
public:
    // `mainWindow` leaves the top-most band, by `stacking`, while About is open.
    AboutMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
              MainWindowStacking& stacking, QWidget* mainWindow, QAction* mnuAbout);

    void mnuAbout_Click();

private:
    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    MainWindowStacking& stacking_;
    QWidget* mainWindow_;
};

}  // namespace kestrine
