#pragma once
// Our help viewer: answers the program's help requests for its own help file with the help
// window, and reports a help file it does not have.
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/HelpViewer.h"

class QWidget;

namespace kestrine {

class HelpBook;
class MainWindowStacking;
class Prompts;
class frmHelp;

class BookViewer : public QObject, public HelpViewer {
    Q_OBJECT
public:
    // The help window opens beside the main window, which leaves the always-on-top band while
    // it is open.
    // `mainWindow` leaves the top-most band, by `stacking`, while the help window is open.
    BookViewer(Prompts& prompts, MainWindowStacking& stacking, QWidget* mainWindow);
    ~BookViewer() override;

    void ShowHelp(const QString& helpFile, int command, int context = 0) override;

    frmHelp* window() const;  // null until the first request

private:
    frmHelp& open();

    Prompts& prompts_;
    MainWindowStacking& stacking_;
    QPointer<QWidget> mainWindow_;
    std::unique_ptr<HelpBook> book_;
    QPointer<frmHelp> window_;
};

}  // namespace kestrine
