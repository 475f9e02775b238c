// CentreForm on real windows: centred in whole twips, kept on the screen when larger than it,
// left alone while minimised or maximised.
#include <QtTest>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/CentreForm.h"
#include "platform/Twips.h"

using namespace kestrine;

// Places real widgets with CentreForm and compares where they land with the same arithmetic worked
// out in twips. One table varies the window size against the primary screen, the other the window
// state. Both tests first move the window to (5, 7), so a missing move shows in the first and an
// unwanted one in the second.
class TestCentreForm : public QObject {
    Q_OBJECT

private slots:
    void centresOrKeepsOnScreen_data()
    {
        QTest::addColumn<double>("widthTwips");
        QTest::addColumn<double>("heightTwips");
        const double w = screenWidthTwips(), h = screenHeightTwips();
        QTest::newRow("small") << 6165.0 << 2505.0;
        QTest::newRow("odd twips") << 6001.0 << 2001.0;
        QTest::newRow("as large as the screen") << w << h;
        QTest::newRow("wider than the screen") << w + 3000 << 2505.0;
        QTest::newRow("taller than the screen") << 6165.0 << h + 3000;
    }
    void centresOrKeepsOnScreen()
    {
        QFETCH(double, widthTwips);
        QFETCH(double, heightTwips);
        QWidget window;
        window.resize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
        window.move(5, 7);
        CentreForm(&window);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The cast binds before the division, so the fraction of a twip goes first and the halving
        // is whole-number division. At 15 twips a pixel, a 1920 pixel screen and a 411 pixel
        // window give 28800 - 6165 = 22635, halved to 11317. A window larger than the screen gives
        // a negative half, which becomes 0.
        const auto expected = [](double screenTwips, int windowPixels) {
            const long centred = static_cast<long>(screenTwips - pixelsToTwips(windowPixels)) / 2;
            return twipsToPixels(centred < 0 ? 0 : centred);
        };
        // Uses the width the window really got, because 6001 twips is no whole number of pixels
        // and resize() has already rounded it.
        QCOMPARE(window.x(), screen.x() + expected(screenWidthTwips(), window.width()));
        QCOMPARE(window.y(), screen.y() + expected(screenHeightTwips(), window.height()));
        // A wider window is held at the left edge, so its centre lies right of the screen's; only
        // narrower ones can meet this.
        if (widthTwips < screenWidthTwips())
            QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(window.x() >= screen.x() && window.y() >= screen.y());
    }

    void minimisedOrMaximisedStaysPut_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("minimised") << Qt::WindowMinimized;
        QTest::newRow("maximised") << Qt::WindowMaximized;
    }
    void minimisedOrMaximisedStaysPut()
    {
        QFETCH(Qt::WindowState, state);
        QWidget window;
        window.resize(200, 100);
        window.move(5, 7);
        window.setWindowState(state);
        // Read after the state is set, so a move caused by setWindowState itself is not blamed on
        // CentreForm.
        const QPoint before = window.pos();
        CentreForm(&window);
        QCOMPARE(window.pos(), before);
    }
};

QTEST_MAIN(TestCentreForm)
#include "tst_centreform.moc"
