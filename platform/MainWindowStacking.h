#pragma once
// The main window's place in the band of windows that stay above all others. One object, built
// with the main window, owns it: the load and Keep On Top put the main window in the band, a
// window of ours that opens over it takes it out so that it cannot cover that window, and that
// window's end puts it back. The subsystems say which of these happens; none flips the flag.
#include <QPointer>

class QWidget;

namespace kestrine {

class MainWindowStacking {
public:
    explicit MainWindowStacking(QWidget* mainWindow);
    MainWindowStacking(const MainWindowStacking&) = delete;
    MainWindowStacking& operator=(const MainWindowStacking&) = delete;

    // The load and Keep On Top: the main window belongs in the band, and goes there now.
    void keepOnTop();
    // A window of ours opens over the main window: the main window leaves the band.
    void ownWindowOpens();
    // That window is done with the main window: it goes back into the band, as the load or Keep
    // On Top put it there.
    void ownWindowCloses();
    // A window asks for a right-click explanation: it leaves the band, so that the popup comes
    // above it. The popup's click puts the main window back (ownWindowCloses).
    void explanationAsked(QWidget* window);
    // A window of ours that stays in the band itself, above the main window and all others.
    void keepAbove(QWidget* window);

    // The main window out of the band while one of our windows is open: from its construction
    // to the end of its scope.
    class WhileOwnWindowOpen {
    public:
        explicit WhileOwnWindowOpen(MainWindowStacking& stacking);
        ~WhileOwnWindowOpen();
        WhileOwnWindowOpen(const WhileOwnWindowOpen&) = delete;
        WhileOwnWindowOpen& operator=(const WhileOwnWindowOpen&) = delete;

    private:
        MainWindowStacking& stacking_;
    };

private:
    QPointer<QWidget> mainWindow_;
    bool onTop_ = false;  // the load or Keep On Top has put the main window in the band
};

}  // namespace kestrine
