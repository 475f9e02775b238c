/*
 * Checks generated passwords, status text and the start-up choice against values worked out by
 * hand. A scripted random source replaces chance where the exact password matters; tests that only
 * need text, errors or two unlike results let PasswordLogic use its own source. Each _data
 * function fills a table, and the test of the same name runs once per row, fetching columns by
 * name, so streamed values must follow the order of the addColumn calls. Type and length are set
 * before generate() or statusText() is asked for a result.
 */
#include <QtTest>

#include <functional>

#include "passgen/PasswordLogic.h"
#include "platform/Errors.h"
#include "support/ErrorCapture.h"
#include "support/ScriptedRandomSource.h"

using namespace kestrine;

// The draws travel as a column of test data, which is stored by meta-type. The macro must stand at
// global scope, ahead of the first use.
Q_DECLARE_METATYPE(std::vector<quint32>)

class TestPasswordLogic : public QObject {
    Q_OBJECT

private slots:
    void drawsBecomeCharacters_data();
    void drawsBecomeCharacters();
    void twoGeneratorsDrawDifferently();

    void generateWithoutTypeOrLength();
    void rejectsUnknownChoices();
    void statusText_data();
    void statusText();
    void startupChoice_data();
    void startupChoice();
};

// Each draw is the index of a character in its set; the case or kind comes first where there
// is one: Letters 0 lower, 1 upper; Letters/Numbers 0 lower, 1 upper, 2 digit.
void TestPasswordLogic::drawsBecomeCharacters_data()
{
    QTest::addColumn<int>("passSel");
    QTest::addColumn<int>("length");
    QTest::addColumn<std::vector<quint32>>("draws");
    QTest::addColumn<QString>("password");
    // The set has no zero, so a draw gives the digit one above it: 0, 8, 4, 0 become 1, 9, 5, 1.
    QTest::newRow("numbers: both ends of 1-9")
        << int(PasswordLogic::Numbers) << 4 << std::vector<quint32> {0, 8, 4, 0} << QStringLiteral("1951");
    // Draws are taken in pairs, case then letter. The letters start at b, so 0 is b and 24, the
    // last of 25, is z: (0,0) (0,24) (1,0) (1,24).
    QTest::newRow("letters: both ends of each case")
        << int(PasswordLogic::Letters) << 4 << std::vector<quint32> {0, 0, 0, 24, 1, 0, 1, 24}
        << QStringLiteral("bzBZ");
    // Pairs again, with the kind first: (2,0) is 1, (0,0) is b, (1,24) is Z, (2,8) is 9, (1,0) is
    // B, (0,24) is z.
    QTest::newRow("letters/numbers: every kind")
        << int(PasswordLogic::Both) << 6 << std::vector<quint32> {2, 0, 0, 0, 1, 24, 2, 8, 1, 0, 0, 24}
        << QStringLiteral("1bZ9Bz");
    QTest::newRow("numbers x 12: the draws in order")
        << int(PasswordLogic::Numbers) << 12 << std::vector<quint32> {5, 7, 6, 2, 4, 3, 8, 1, 0, 0, 1, 2}
        << QStringLiteral("687354921123");
}

void TestPasswordLogic::drawsBecomeCharacters()
{
    QFETCH(int, passSel);
    QFETCH(int, length);
    QFETCH(std::vector<quint32>, draws);
    QFETCH(QString, password);
    ScriptedRandomSource random(draws);
    PasswordLogic logic(random);
    logic.setType(passSel);
    logic.setLength(length);
    QCOMPARE(logic.generate(), std::optional<QString>(password));
}

// The program's own source is not seeded from anything a second copy could repeat.
void TestPasswordLogic::twoGeneratorsDrawDifferently()
{
    PasswordLogic first, second;
    for (PasswordLogic* logic : {&first, &second}) {
        logic->setType(PasswordLogic::Letters);
        logic->setLength(12);
    }
    // Two empty optionals would compare equal, so this also fails if neither object generates
    // anything.
    QVERIFY(first.generate() != second.generate());  // equal once in 50^12
}

// A missing type gives an empty optional, while length 0 with a type gives an optional holding an
// empty string. Callers can tell the two apart.
void TestPasswordLogic::generateWithoutTypeOrLength()
{
    ScriptedRandomSource random;
    PasswordLogic logic(random);
    logic.setLength(6);
    QCOMPARE(logic.generate(), std::optional<QString>());
    for (int passSel : {1, 2, 3}) {
        logic.setType(passSel);
        logic.setLength(0);
        QCOMPARE(logic.generate(), std::optional<QString>(QString()));
    }
}

void TestPasswordLogic::rejectsUnknownChoices()
{
    PasswordLogic logic;
    // Types run from 0 to 3, so 4 is the first value past the end; 8 lies between the accepted
    // lengths 6 and 10.
    QCOMPARE(errorNumberOf([&] { logic.setType(4); }), std::optional<int>(ErrInvalidArgument));
    QCOMPARE(errorNumberOf([&] { logic.setLength(8); }), std::optional<int>(ErrInvalidArgument));
}

void TestPasswordLogic::statusText_data()
{
    QTest::addColumn<int>("passSel");
    QTest::addColumn<int>("passLen");
    QTest::addColumn<QString>("text");
    // With no type the word is empty but the spaces on both sides of it stay, hence two blanks
    // after the equals sign.
    QTest::newRow("first run: no type, 6") << 0 << 6 << QStringLiteral("Auto Password =  x 6  ");
    QTest::newRow("numbers, 10") << 2 << 10 << QStringLiteral("Auto Password = Numbers x 10  ");
    QTest::newRow("letters, 4") << 1 << 4 << QStringLiteral("Auto Password = Letters x 4  ");
    QTest::newRow("both, 12") << 3 << 12 << QStringLiteral("Auto Password = Letters/Numbers x 12  ");
    QTest::newRow("nothing chosen") << 0 << 0 << QStringLiteral("Auto Password =  x 0  ");
}

void TestPasswordLogic::statusText()
{
    QFETCH(int, passSel);
    QFETCH(int, passLen);
    QFETCH(QString, text);
    PasswordLogic logic;
    logic.setType(3);  // a type word before, to see it replaced
    logic.setType(passSel);
    logic.setLength(passLen);
    QCOMPARE(logic.statusText(), text);
}

// Check marks as read at start-up: types named by N, L, B; lengths by 4, 6, 10, 12.
void TestPasswordLogic::startupChoice_data()
{
    QTest::addColumn<QString>("types");
    QTest::addColumn<QStringList>("lengths");
    QTest::addColumn<int>("passSel");
    QTest::addColumn<int>("passLen");
    QTest::newRow("first-run values") << "" << QStringList {"6"} << 0 << 6;
    QTest::newRow("nothing checked") << "" << QStringList {} << 0 << 0;
    // Several marks can be set at once; numbers win over letters, letters over both, and the
    // shorter length over the longer.
    QTest::newRow("numbers before letters") << "LN" << QStringList {"12"} << 2 << 12;
    QTest::newRow("numbers before all") << "NLB" << QStringList {"10"} << 2 << 10;
    QTest::newRow("letters before both") << "LB" << QStringList {"4"} << 1 << 4;
    QTest::newRow("both alone") << "B" << QStringList {"6"} << 3 << 6;
    // The lengths stand in falling order here to show that their order in the list has no effect.
    QTest::newRow("4 before 12") << "L" << QStringList {"12", "4"} << 1 << 4;
    QTest::newRow("6 before 10") << "L" << QStringList {"10", "6"} << 1 << 6;
    QTest::newRow("10 before 12") << "N" << QStringList {"12", "10"} << 2 << 10;
    QTest::newRow("12 alone") << "N" << QStringList {"12"} << 2 << 12;
}

void TestPasswordLogic::startupChoice()
{
    QFETCH(QString, types);
    QFETCH(QStringList, lengths);
    QFETCH(int, passSel);
    QFETCH(int, passLen);
    PassMenuChecks checks;
    checks.NumberPass = types.contains('N');
    checks.LetterPass = types.contains('L');
    checks.BothPass = types.contains('B');
    checks.FourCharacters = lengths.contains("4");
    checks.SixCharacters = lengths.contains("6");
    checks.TenCharacters = lengths.contains("10");
    checks.TwelveCharacters = lengths.contains("12");
    const PassChoice choice = startupPassChoice(checks);
    QCOMPARE(int(choice.PassSel), passSel);
    QCOMPARE(int(choice.PassLen), passLen);

    PasswordLogic logic;
    logic.apply(choice);
    // The choice must also survive being applied: for type 0 this expects the word that typeWord
    // gives for no type.
    QCOMPARE(logic.PassType(), PasswordLogic::typeWord(passSel));
}

QTEST_APPLESS_MAIN(TestPasswordLogic)
#include "tst_passwordlogic.moc"
