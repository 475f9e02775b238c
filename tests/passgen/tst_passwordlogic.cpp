#include <QtTest>

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <set>

#include "passgen/PasswordLogic.h"
#include "passgen/Shuffle.h"
#include "platform/Errors.h"

using namespace kestrine;

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Draws for a sequence start: at most one half starts at 0, above it at 1.
constexpr double kStart0 = 0.25;
constexpr double kStart1 = 0.75;

// The lower-case letter cycle from start value 0.
const QString kLetterCycle = QStringLiteral("rnougwstzlcxyfqhdekvmijpb");

std::optional<int> errorNumberOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AppError& error) {
        return error.number;
    }
    return std::nullopt;
}

}  // namespace

class TestPasswordLogic : public QObject {
    Q_OBJECT

private slots:
    void digitCycle_data();
    void digitCycle();
    void twoFourDigitPasswords();
    void noDigitRepeatsWithinNine();
    void letterCycleWhateverTheCase();
    void bothPassword_data();
    void bothPassword();
    void onlyAllowedCharacters_data();
    void onlyAllowedCharacters();
    void shuffleSequences_data();
    void shuffleSequences();
    void shuffleVisitsWholeRange();
    void shuffleRefuses_data();
    void shuffleRefuses();

    void generateWithoutTypeOrLength();
    void rejectsUnknownChoices();
    void statusText_data();
    void statusText();
    void startupChoice_data();
    void startupChoice();
};

void TestPasswordLogic::digitCycle_data()
{
    QTest::addColumn<double>("startDraw");
    QTest::addColumn<QString>("digits");
    QTest::newRow("start 0") << kStart0 << QStringLiteral("687354921687354921");
    QTest::newRow("draw of one half rounds to even 0") << 0.5 << QStringLiteral("687354921687354921");
    QTest::newRow("start 1") << kStart1 << QStringLiteral("168735492168735492");
}

void TestPasswordLogic::digitCycle()
{
    QFETCH(double, startDraw);
    QFETCH(QString, digits);
    ScriptedRandomSource random({startDraw});
    PasswordLogic logic(random);
    logic.setType(PasswordLogic::Numbers);
    logic.setLength(6);
    QString run;
    for (int i = 0; i < 3; ++i)
        run += logic.generate().value();
    QCOMPARE(run, digits);
    QCOMPARE(random.reseeds(), 1);   // one range throughout: one sequence
}

void TestPasswordLogic::twoFourDigitPasswords()
{
    ScriptedRandomSource random({kStart0});
    PasswordLogic logic(random);
    logic.setType(PasswordLogic::Numbers);
    logic.setLength(4);
    QCOMPARE(logic.generate(), std::optional<QString>(QStringLiteral("6873")));
    QCOMPARE(logic.generate(), std::optional<QString>(QStringLiteral("5492")));
}

void TestPasswordLogic::noDigitRepeatsWithinNine()
{
    PasswordLogic logic;   // the clock-seeded source: either start value must do
    logic.setType(PasswordLogic::Numbers);
    logic.setLength(10);
    QString run;
    for (int i = 0; i < 5; ++i)
        run += logic.generate().value();
    for (qsizetype i = 0; i + 9 <= run.size(); ++i) {
        const QString window = run.mid(i, 9);
        const std::set<QChar> distinct(window.begin(), window.end());
        QVERIFY2(distinct.size() == 9, qPrintable(run));
    }
}

void TestPasswordLogic::letterCycleWhateverTheCase()
{
    // First character: its case draw (upper), then the start draw; afterwards case draws only.
    ScriptedRandomSource random({0.7, kStart0, 0.3, 0.9, 0.1, 0.6});
    PasswordLogic logic(random);
    logic.setType(PasswordLogic::Letters);
    logic.setLength(12);
    QString run;
    for (int i = 0; i < 3; ++i)
        run += logic.generate().value();

    QCOMPARE(run.toLower(), kLetterCycle + kLetterCycle.left(11));
    QVERIFY2(run != run.toLower() && run != run.toUpper(), qPrintable(run));
    QVERIFY2(run.at(0).isUpper(), qPrintable(run));
    QCOMPARE(random.reseeds(), 1);   // both cases share the range size 25
}

// Each draw picks lower (below 1/3), upper or digit (from 2/3); a change between letters and
// digits takes one more draw for the new sequence's start. Starting a letter sequence at 1 gives
// the letter after c (value 1) in the cycle: x.
void TestPasswordLogic::bothPassword_data()
{
    QTest::addColumn<std::vector<double>>("draws");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("reseeds");
    QTest::newRow("kinds alternate: every change restarts")
        << std::vector<double>{0.1, kStart0, 0.9, kStart1, 0.5, kStart1, 0.95, kStart0,
                               0.1, kStart0, 0.9, kStart1}
        << 6 << QStringLiteral("r1X6r1") << 6;
    QTest::newRow("runs of one kind continue their sequence")
        << std::vector<double>{0.2, kStart0, 0.4, 0.8, kStart0, 0.8, 0.0, kStart1, 0.5, 0.3}
        << 6 << QStringLiteral("rN68xY") << 3;
}

void TestPasswordLogic::bothPassword()
{
    QFETCH(std::vector<double>, draws);
    QFETCH(int, length);
    QFETCH(QString, password);
    QFETCH(int, reseeds);
    ScriptedRandomSource random(draws);
    PasswordLogic logic(random);
    logic.setType(PasswordLogic::Both);
    logic.setLength(length);
    QCOMPARE(logic.generate(), std::optional<QString>(password));
    QCOMPARE(random.reseeds(), reseeds);
}

void TestPasswordLogic::onlyAllowedCharacters_data()
{
    QTest::addColumn<int>("passSel");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("letters") << int(PasswordLogic::Letters) << QStringLiteral("^[b-zB-Z]{12}$");
    QTest::newRow("numbers") << int(PasswordLogic::Numbers) << QStringLiteral("^[1-9]{12}$");
    QTest::newRow("both") << int(PasswordLogic::Both) << QStringLiteral("^[b-zB-Z1-9]{12}$");
}

void TestPasswordLogic::onlyAllowedCharacters()
{
    QFETCH(int, passSel);
    QFETCH(QString, pattern);
    // Draws spread over [0, 1) in no simple order, so every case, kind and start occurs.
    std::vector<double> draws;
    for (int i = 1; i <= 97; ++i)
        draws.push_back(std::fmod(i * 0.6180339887, 1.0));
    ScriptedRandomSource random(draws);
    PasswordLogic logic(random);
    logic.setType(passSel);
    logic.setLength(12);
    const QRegularExpression allowed(pattern);
    for (int i = 0; i < 60; ++i) {
        const QString password = logic.generate().value();
        QVERIFY2(allowed.match(password).hasMatch(), qPrintable(password));
    }
}

void TestPasswordLogic::shuffleSequences_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<double>("startDraw");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("range 9 from 0") << 0 << 8 << kStart0 << QList<int>{5, 7, 6, 2, 4, 3, 8, 1, 0, 5};
    QTest::newRow("range 9 from 1") << 0 << 8 << kStart1 << QList<int>{0, 5, 7, 6, 2, 4, 3, 8, 1, 0};
    QTest::newRow("digit codes from 0")
        << 48 << 56 << kStart0 << QList<int>{53, 55, 54, 50, 52, 51, 56, 49, 48};
    QTest::newRow("range 25 from 0")
        << 0 << 24 << kStart0 << QList<int>{16, 12, 13, 19, 5, 21, 17, 18, 24};
    QTest::newRow("lower-case codes from 0")
        << 97 << 121 << kStart0 << QList<int>{113, 109, 110, 116, 102, 118, 114, 115, 121};
    // 8 = 2^3: multiplier 2*2+1 = 5; increment floor(5.28) = 5, a multiple of the multiplier,
    // so 4, which is even, so 3. From 0: 3, 18%8 = 2, 13%8 = 5, 28%8 = 4, 7, 38%8 = 6, 1, 0.
    QTest::newRow("range 8: increment skips the multiplier")
        << 0 << 7 << kStart0 << QList<int>{3, 2, 5, 4, 7, 6, 1, 0, 3};
    // 3: multiplier 4; increment floor(1.98) = 1. From 0: 1, 5%3 = 2, 9%3 = 0.
    QTest::newRow("range 3: increment just below 2")
        << 0 << 2 << kStart0 << QList<int>{1, 2, 0, 1};
    QTest::newRow("negative bounds") << -9 << -1 << kStart0 << QList<int>{-4, -2, -3, -7, -5};
    QTest::newRow("range of one") << 7 << 7 << kStart1 << QList<int>{7, 7, 7};
}

void TestPasswordLogic::shuffleSequences()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(double, startDraw);
    QFETCH(QList<int>, values);
    ScriptedRandomSource random({startDraw});
    Shuffle shuffle(random);
    QList<int> drawn;
    for (qsizetype i = 0; i < values.size(); ++i)
        drawn << shuffle(qint16(lower), qint16(upper));
    QCOMPARE(drawn, values);
}

// The sequence reaches every value of the range once before repeating, whatever the range.
void TestPasswordLogic::shuffleVisitsWholeRange()
{
    ScriptedRandomSource random({kStart0, kStart1});
    Shuffle shuffle(random);
    QList<int> sizes;
    for (int m = 1; m <= 130; ++m)
        sizes << m;
    sizes << 1000 << 1024 << 30030 << 32764;   // 30030 has six distinct primes
    for (int m : sizes) {
        const qint16 lower = qint16(m % 3 - 1);
        const qint16 upper = qint16(lower + m - 1);
        std::vector<bool> seen(m, false);
        int first = 0;
        for (int i = 0; i < m; ++i) {
            const int value = shuffle(lower, upper);
            if (i == 0)
                first = value;
            QVERIFY2(value >= lower && value <= upper, qPrintable(QString::number(m)));
            QVERIFY2(!seen[value - lower], qPrintable(QStringLiteral("range %1: %2 twice")
                                                          .arg(m)
                                                          .arg(value)));
            seen[value - lower] = true;
        }
        QCOMPARE(int(shuffle(lower, upper)), first);
    }
}

void TestPasswordLogic::shuffleRefuses_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("error");
    QTest::newRow("lower above upper") << 5 << 4 << int(ErrInvalidArgument);
    QTest::newRow("range past 16 bits") << -1 << 32767 << int(ErrOverflow);
    QTest::newRow("multiplier past 16 bits") << 0 << 32766 << int(ErrOverflow);   // 7*31*151 + 1
}

void TestPasswordLogic::shuffleRefuses()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, error);
    ScriptedRandomSource random;
    Shuffle shuffle(random);
    QCOMPARE(errorNumberOf([&] { shuffle(qint16(lower), qint16(upper)); }), std::optional<int>(error));
}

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
    QCOMPARE(errorNumberOf([&] { logic.setType(4); }), std::optional<int>(ErrInvalidArgument));
    QCOMPARE(errorNumberOf([&] { logic.setLength(8); }), std::optional<int>(ErrInvalidArgument));
}

void TestPasswordLogic::statusText_data()
{
    QTest::addColumn<int>("passSel");
    QTest::addColumn<int>("passLen");
    QTest::addColumn<QString>("text");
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
    logic.setType(3);   // a type word before, to see it replaced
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
    QTest::newRow("first-run values") << "" << QStringList{"6"} << 0 << 6;
    QTest::newRow("nothing checked") << "" << QStringList{} << 0 << 0;
    QTest::newRow("numbers before letters") << "LN" << QStringList{"12"} << 2 << 12;
    QTest::newRow("numbers before all") << "NLB" << QStringList{"10"} << 2 << 10;
    QTest::newRow("letters before both") << "LB" << QStringList{"4"} << 1 << 4;
    QTest::newRow("both alone") << "B" << QStringList{"6"} << 3 << 6;
    QTest::newRow("4 before 12") << "L" << QStringList{"12", "4"} << 1 << 4;
    QTest::newRow("6 before 10") << "L" << QStringList{"10", "6"} << 1 << 6;
    QTest::newRow("10 before 12") << "N" << QStringList{"12", "10"} << 2 << 10;
    QTest::newRow("12 alone") << "N" << QStringList{"12"} << 2 << 12;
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
    QCOMPARE(logic.PassType(), PasswordLogic::typeWord(passSel));
}

QTEST_APPLESS_MAIN(TestPasswordLogic)
#include "tst_passwordlogic.moc"
