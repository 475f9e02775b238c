// The multi-line box that holds long lines in pieces: it gives back exactly the text it was
// given, and the breaks between pieces are no characters to the user.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QtTest>

#include "platform/widgets/PlainTextBox.h"

using kestrine::PlainTextBox;

namespace {

constexpr int kPiece = PlainTextBox::kPieceLength;

// Puts the cursor at a position of the text, counting the piece breaks as the document does.
void placeCursor(PlainTextBox& box, int blockNumber, int inBlock)
{
    QTextCursor c(box.document()->findBlockByNumber(blockNumber));
    c.setPosition(c.block().position() + inBlock);
    box.setTextCursor(c);
}

}  // namespace

class TestPlainTextBox : public QObject {
    Q_OBJECT

private slots:
    void textComesBackAsGiven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("a note");
        QTest::newRow("CR LF, CR, LF") << QStringLiteral("one\r\ntwo\rthree\nfour\r\n");
        QTest::newRow("breaks only") << QStringLiteral("\n\r\n\r\r\n\n");
        QTest::newRow("no-break blank, line and paragraph separators")
            << QStringLiteral("a\u00a0b\u2028c\u2029d\ufdd0e\ufdd1f\tg");
        QTest::newRow("one long line") << QString(1'000'000, QLatin1Char('x'));
        QTest::newRow("long lines of words") << QStringLiteral("word ").repeated(40'000)
                                                    + QStringLiteral("\r\n")
                                                    + QStringLiteral("more words ").repeated(9'000);
        // A pair of surrogates right at a piece's end stays whole.
        QTest::newRow("surrogate pair at a piece end") << QString(kPiece - 1, QLatin1Char('y'))
                                                              + QStringLiteral("\U0001F600")
                                                              + QString(kPiece, QLatin1Char('z'));
    }
    void textComesBackAsGiven()
    {
        QFETCH(QString, text);
        PlainTextBox box;
        box.setText(text);
        QCOMPARE(box.text(), text);
        QVERIFY(!box.document()->isUndoAvailable());
        for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
            QVERIFY(b.length() <= kPiece + 2);  // the text, a pair's second half, the block end
            QVERIFY(b.text().isEmpty() || !b.text().back().isHighSurrogate());
        }
    }

    void aLongLineIsHeldInPieces()
    {
        PlainTextBox box;
        box.setText(QString(10 * kPiece, QLatin1Char('x')));
        QCOMPARE(box.pieceCount(), 10);
        box.setText(QStringLiteral("short\r\nlines"));
        QCOMPARE(box.pieceCount(), 2);
    }

    // Backspace and Delete beside a piece break take a character, Enter inserts the text's own
    // line break, and copy and paste carry the text without the piece breaks.
    void editingBesidePieceBreaks()
    {
        const QString text = QString(kPiece, QLatin1Char('a')) + QString(kPiece, QLatin1Char('b'))
                             + QStringLiteral("\r\nend");
        PlainTextBox box;
        box.setText(text);
        QCOMPARE(box.pieceCount(), 3);

        placeCursor(box, 1, 0);  // before the first b
        QTest::keyClick(&box, Qt::Key_Backspace);
        QString expected = text;
        expected.remove(kPiece - 1, 1);
        QCOMPARE(box.text(), expected);

        placeCursor(box, 0, box.document()->findBlockByNumber(0).length() - 1);  // after the last a
        QTest::keyClick(&box, Qt::Key_Delete);
        expected.remove(kPiece - 1, 1);
        QCOMPARE(box.text(), expected);

        placeCursor(box, 1, 10);
        QTest::keyClick(&box, Qt::Key_Return);
        expected.insert(kPiece - 1 + 10, QStringLiteral("\r\n"));
        QCOMPARE(box.text(), expected);
        QTest::keyClick(&box, Qt::Key_Z);
        expected.insert(kPiece - 1 + 12, QLatin1Char('z'));
        QCOMPARE(box.text(), expected);

        // Copy across a piece break, paste with line breaks of its own.
        QTextCursor c = box.textCursor();
        c.setPosition(kPiece - 3);
        c.setPosition(kPiece + 5, QTextCursor::KeepAnchor);
        box.setTextCursor(c);
        box.copy();
        QCOMPARE(QApplication::clipboard()->text(), expected.mid(kPiece - 3, 7));
        c.movePosition(QTextCursor::End);
        box.setTextCursor(c);
        auto* pasted = new QMimeData;
        pasted->setText(QStringLiteral("p1\rp2\r\n") + QString(2 * kPiece, QLatin1Char('q')));
        QApplication::clipboard()->setMimeData(pasted);
        box.paste();
        expected += QStringLiteral("p1\rp2\r\n") + QString(2 * kPiece, QLatin1Char('q'));
        QCOMPARE(box.text(), expected);
        QVERIFY(box.document()->lastBlock().length() <= kPiece + 1);

        // Undo takes the edits back one by one, piece marks and all.
        box.undo();
        box.undo();
        expected = text;
        expected.remove(kPiece - 1, 2);
        expected.insert(kPiece - 1 + 10, QStringLiteral("\r\n"));
        QCOMPARE(box.text(), expected);
    }

    void readOnlyTakesNoTyping()
    {
        PlainTextBox box;
        box.setText(QString(2 * kPiece, QLatin1Char('r')));
        box.setReadOnly(true);
        placeCursor(box, 1, 0);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.text(), QString(2 * kPiece, QLatin1Char('r')));
    }
};

QTEST_MAIN(TestPlainTextBox)
#include "tst_plaintextbox.moc"
