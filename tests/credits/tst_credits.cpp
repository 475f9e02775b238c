// The scrolling credits control as its host sees it: made from its plug-in by class name,
// reached only by member identifier, with its stored properties in the host's widget.
#include <QtTest>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "credits/CreditsInterface.h"
#include "platform/Errors.h"
#include "platform/ForeColour.h"
#include "platform/Twips.h"
#include "platform/embed/HostedControl.h"
#include "support/ErrorCapture.h"

using namespace kestrine;

namespace {

// A shown window with one placeholder of a fixed size and the control placed in it.
struct Host {
    QWidget window;
    QWidget* placeholder = new QWidget(&window);
    std::unique_ptr<HostedControl> control;

    explicit Host(QSize size = {300, 200}, QVariantMap stored = {})
    {
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            placeholder->setProperty(it.key().toUtf8().constData(), it.value());
        placeholder->setGeometry(QRect(QPoint(0, 0), size));
        control = std::make_unique<HostedControl>(placeholder, credits::kClassName);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* widget() const { return control->widget(); }
    QLabel* label() const { return widget()->findChild<QLabel*>(QStringLiteral("Label1")); }
    QLabel* image() const { return widget()->findChild<QLabel*>(QStringLiteral("Image1")); }
    QTimer* timer() const { return widget()->findChild<QTimer*>(QStringLiteral("Timer1")); }
    void tick(int times = 1) const
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(widget(), "Timer1_Timer");
    }
};

// Where Label1's top should be, in pixels, after `ticks` ticks from the bottom of `height` pixels.
int expectedTop(int height, int ticks)
{
    return twipsToPixels(pixelsToTwips(height) - 20.0 * ticks);
}

}  // namespace

class TestCredits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::addLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR)); }

    void loadsByClassNameAndAWrongNameFailsCleanly()
    {
        Host host;
        QWidget* control = host.widget();
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), host.placeholder);
        QCOMPARE(control->sizeHint(), QSize(twipsToPixels(4215), twipsToPixels(3990)));
        QCOMPARE(host.label()->text(), QStringLiteral("Hello World"));
        QVERIFY(!host.label()->isVisible());
        QCOMPARE(host.timer()->interval(), 50);
        QVERIFY(!host.timer()->isActive());

#ifdef Q_OS_LINUX
        // Made by the plug-in from the plug-in folder, loaded while running: nothing links it.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(maps.readAll().contains(QByteArray(KESTRINE_PLUGIN_DIR "/libPrjScrollingCredits.so")));
#endif

        for (const QString& wrong : {QStringLiteral("PrjScrollingCredits.NoSuchControl"), QStringLiteral(""),
                                     QStringLiteral("prjscrollingcredits.scrollingcredits")}) {
            QWidget place;
            int number = 0;
            QString description;
            try {
                HostedControl missing(&place, wrong);
            } catch (const AppError& e) {
                number = e.number;
                description = e.description;
            }
            QCOMPARE(number, 429);
            QVERIFY(description.endsWith(wrong));
            QVERIFY(place.children().isEmpty());
        }
    }

    void membersAreReachedByTheirIdentifiers()
    {
        Host host;
        HostedControl& c = *host.control;
        c.put(credits::Text, QStringLiteral("Line one\r\nLine two"));
        QCOMPARE(c.get(credits::Text).toString(), QStringLiteral("Line one\r\nLine two"));
        QVERIFY(!host.label()->isVisible());  // shown only at the next start

        c.put(credits::TextColour, 255);
        QCOMPARE(c.get(credits::TextColour).toInt(), 255);
        QCOMPARE(foreColour(host.label()), 255);
        QCOMPARE(c.get(credits::Picture).toString(), QString());
        QCOMPARE(c.changedProperties(), (QStringList {QStringLiteral("Text"), QStringLiteral("TextColour")}));

        c.call(credits::StartCredits);
        QVERIFY(host.timer()->isActive());
        QVERIFY(host.label()->isVisible());
        QCOMPARE(host.label()->text(), QStringLiteral("Line one\nLine two"));
        QCOMPARE(host.label()->palette().color(QPalette::WindowText), QColor(Qt::red));
        c.call(credits::StopCredits);
        QVERIFY(!host.timer()->isActive());

        QCOMPARE(errorNumber([&] { c.get(0x68030003); }), 438);
        QCOMPARE(errorNumber([&] { c.call(credits::Text); }), 438);
        QCOMPARE(errorNumber([&] { c.put(credits::StartCredits, 1); }), 438);
        QCOMPARE(errorNumber([&] { c.call(credits::StopCredits, {1}); }), 450);
        QCOMPARE(errorNumber([&] { c.put(credits::TextColour, QStringLiteral("red")); }), 13);
        QCOMPARE(c.get(credits::TextColour).toInt(), 255);
    }

    void theTextMovesTwentyTwipsATickAndStartsAgainOnceItsBottomHasPassedTheTop()
    {
        const QSize size(300, 200);
        Host host(size);
        HostedControl& c = *host.control;
        c.put(credits::Text, QStringLiteral("A single line"));
        c.call(credits::StartCredits);
        QLabel* label = host.label();
        QCOMPARE(label->y(), size.height());
        const double labelWidth = pixelsToTwips(label->width());
        QCOMPARE(label->x(), twipsToPixels((pixelsToTwips(size.width()) - labelWidth) / 2));

        int done = 0;
        for (int ticks : {1, 3, 15}) {
            host.tick(ticks - done);
            done = ticks;
            QCOMPARE(label->y(), expectedTop(size.height(), ticks));
        }

        // The tick at which the top reaches minus the label's height puts it back at the bottom.
        const double labelHeight = pixelsToTwips(label->height());
        const int wrapTick = static_cast<int>(std::ceil((pixelsToTwips(size.height()) + labelHeight) / 20.0));
        host.tick(wrapTick - 1 - 15);
        QCOMPARE(label->y(), expectedTop(size.height(), wrapTick - 1));
        QVERIFY(label->geometry().bottom() >= 0);  // its last rows still show
        host.tick();
        QCOMPARE(label->y(), size.height());
        host.tick();
        QCOMPARE(label->y(), expectedTop(size.height(), 1));

        // And the real timer does it by itself.
        QTRY_VERIFY_WITH_TIMEOUT(label->y() < expectedTop(size.height(), 2), 2000);
    }

    void anEmptyTextStillRunsTheTimer()
    {
        Host host;
        host.control->put(credits::Text, QString());
        host.control->call(credits::StartCredits);
        QVERIFY(host.timer()->isActive());
        QCOMPARE(host.label()->text(), QString());
        host.control->call(credits::StopCredits);
    }

    void stopThenStartRestartsAtTheBottom()
    {
        const QSize size(300, 200);
        Host host(size);
        HostedControl& c = *host.control;
        c.put(credits::Text, QStringLiteral("Roll"));
        c.call(credits::StartCredits);
        host.tick(12);
        c.call(credits::StopCredits);
        const int stoppedAt = host.label()->y();
        QCOMPARE(stoppedAt, expectedTop(size.height(), 12));
        QTest::qWait(200);
        QCOMPARE(host.label()->y(), stoppedAt);
        c.call(credits::StartCredits);
        QCOMPARE(host.label()->y(), size.height());
        c.call(credits::StopCredits);
    }

    void aResizeFillsThePictureAndRestartsFromTheBottom()
    {
        Host host;
        host.control->call(credits::StartCredits);
        host.tick(5);
        host.placeholder->resize(250, 150);
        QCOMPARE(host.image()->geometry(), QRect(0, 0, 250, 150));
        QCOMPARE(host.label()->y(), 150);
        host.control->call(credits::StopCredits);
    }

    void twoInstancesShareTheirValues()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("back.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(picture));

        Host first;
        Host second;
        first.control->put(credits::Text, QStringLiteral("Shared text"));
        first.control->put(credits::TextColour, 16711680);
        first.control->put(credits::Picture, picture);
        QCOMPARE(second.control->get(credits::Text).toString(), QStringLiteral("Shared text"));
        QCOMPARE(second.control->get(credits::TextColour).toInt(), 16711680);
        QCOMPARE(second.control->get(credits::Picture).toString(), picture);

        // The second shows them at its next show and start.
        second.widget()->hide();
        second.widget()->show();
        second.control->call(credits::StartCredits);
        QCOMPARE(second.label()->text(), QStringLiteral("Shared text"));
        QCOMPARE(second.label()->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(!second.image()->pixmap().isNull());
        QCOMPARE(second.image()->pixmap().toImage().pixelColor(4, 4), QColor(Qt::darkGreen));
        second.control->call(credits::StopCredits);
        first.control->put(credits::Picture, QString());
        QVERIFY(first.image()->pixmap().isNull());
    }

    void storedPropertiesAreReadAndWrittenWithTheirDefaults()
    {
        Host host({300, 200}, {{QStringLiteral("TextColour"), 255}, {QStringLiteral("Picture"), QString()}});
        HostedControl& c = *host.control;
        QCOMPARE(c.get(credits::TextColour).toInt(), 255);
        QCOMPARE(c.get(credits::Text).toString(), QStringLiteral("Scrolling Credits"));
        QCOMPARE(foreColour(host.label()), 255);  // applied at show

        c.put(credits::Text, QStringLiteral("Kept"));
        c.put(credits::TextColour, 0);
        c.save();
        QCOMPARE(host.placeholder->property("Text").toString(), QStringLiteral("Kept"));
        QVERIFY(!host.placeholder->property("TextColour").isValid());  // the default is not kept
        QVERIFY(!host.placeholder->property("Picture").isValid());

        c.put(credits::Text, QStringLiteral("Scrolling Credits"));
        c.put(credits::TextColour, 65280);
        c.save();
        QVERIFY(!host.placeholder->property("Text").isValid());
        QCOMPARE(host.placeholder->property("TextColour").toInt(), 65280);
    }

    void aPictureThatCannotBeLoadedIsReportedAndCleared()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.png"));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(good));
        const QString bad = dir.filePath(QStringLiteral("not-a-picture.png"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text");
        file.close();

        Host host;
        host.control->put(credits::Picture, good);
        QVERIFY(!host.image()->pixmap().isNull());

        for (const QString& path : {bad, dir.filePath(QStringLiteral("missing.bmp"))}) {
            QString text, title;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QMessageBox::StandardButtons buttons;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                text = box->text();
                title = box->windowTitle();
                icon = box->icon();
                buttons = box->standardButtons();
                box->button(QMessageBox::Ok)->click();
            });
            host.control->put(credits::Picture, path);
            QCOMPARE(text, QStringLiteral("Invalid Picture!"));
            QCOMPARE(title, QStringLiteral("Scrolling Credits"));
            QCOMPARE(icon, QMessageBox::Warning);
            QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QVERIFY(host.image()->pixmap().isNull());
            QCOMPARE(host.control->get(credits::Picture).toString(), path);
            host.control->put(credits::Picture, good);
        }
    }
};

QTEST_MAIN(TestCredits)
#include "tst_credits.moc"
