#include "about/Splash.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "about/frmAbout.h"
#include "platform/Hourglass.h"
#include "platform/Pause.h"
#include "platform/Registry.h"
#include "platform/Twips.h"

namespace kestrine {

namespace {

// Ends the splash's wait at a click on the splash or at any key; the click or key does nothing
// else, so it cannot reach the main window about to open.
class SplashDismissal : public QObject {
public:
    SplashDismissal(QWidget& splash, EndablePause& pause) : splash_(splash), pause_(pause)
    {
        qApp->installEventFilter(this);
    }
    ~SplashDismissal() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || (type == QEvent::MouseButtonPress && onSplash(watched))) {
            pause_.end();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool onSplash(QObject* watched) const
    {
        if (watched->isWindowType())
            return static_cast<QWindow*>(watched) == splash_.windowHandle();
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &splash_;
    }

    QWidget& splash_;
    EndablePause& pause_;
};

}  // namespace

void showSplash(Prompts& prompts, ErrorReporter& errors, const SharedValues& values, qint16 seconds)
{
    Hourglass hourglass;
    frmAbout splash(prompts, errors, values, systemRegistry());
    splash.Form_Load();
    setWindowWidth(&splash, 5775);
    splash.hideButtons();
    EndablePause pause;
    const SplashDismissal dismissal(splash, pause);
    splash.show();
    pause.wait(seconds);
    splash.close();
}

}  // namespace kestrine
