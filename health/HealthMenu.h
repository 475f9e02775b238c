#pragma once
// The Database menu's "Password Health Report...": the report built off the window's thread
// with a progress bar that can cancel it, then its window, whose Go to Record shows a record in
// the main window.
#include <QObject>
#include <QPointer>
#include <memory>

#include "health/frmHealthReport.h"

class QAction;
class QMenu;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
class CRegSettings;
struct SharedValues;
struct CipherKeys;
class MainWindowStacking;
class DataControl;
class RecordLocator;

struct HealthReport;

class HealthMenu : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* window;  // the main window: owns the report's windows
        QMenu* mnuDatabase;  // the item goes at its end, after a separator
        DataControl* Data1;  // the open database is the one reported on
    };
    HealthMenu(Prompts& prompts, ErrorReporter& errors, const CRegSettings& settings,
               const SharedValues& values, const CipherKeys& keys, MainWindowStacking& stacking,
               const Widgets& widgets, RecordLocator& locator);
    ~HealthMenu() override;

    QAction* mnuHealthReport() const { return mnuHealthReport_; }
    void mnuHealthReport_Click();
    // The report's window while it is open.
    frmHealthReport* reportWindow() const { return window_; }

private:
    // Runs the report with its progress bar; null when it was cancelled or failed (said why).
    std::unique_ptr<HealthReport> runWithProgress();
    void show(const HealthReport& report);
    void goToRecord(qint64 rowId);
    void warn(const QString& text);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const CRegSettings& settings_;
    const SharedValues& values_;
    const CipherKeys& keys_;
    MainWindowStacking& stacking_;
    Widgets w_;
    RecordLocator& locator_;
    QAction* mnuHealthReport_ = nullptr;
    QPointer<frmHealthReport> window_;
};

}  // namespace kestrine
