// Generated passwords drawn from the system's random source: 10,000 of each type at length 12,
// none repeated, every character in its set and every one of the set seen, and each position's
// characters spread as a fair draw spreads them. Fixed sequences must fail the same bound.
#include <QtTest>

#include <set>

#include "passgen/PasswordLogic.h"
#include "support/ChiSquare.h"
#include "support/ScriptedRandomSource.h"

using namespace kestrine;

namespace {

constexpr int kPasswords = 10000;
constexpr int kLength = 12;

const QString kDigits = QStringLiteral("123456789");
const QString kLower = QStringLiteral("bcdefghijklmnopqrstuvwxyz");
const QString kUpper = QStringLiteral("BCDEFGHIJKLMNOPQRSTUVWXYZ");

// The characters a type can give, and the chance of each in one position.
struct CharacterSet {
    QString characters;
    std::vector<double> probability;
};

CharacterSet characterSet(int passSel)
{
    CharacterSet set;
    const auto add = [&set](const QString& kind, double kindChance) {
        set.characters += kind;
        set.probability.insert(set.probability.end(), kind.size(), kindChance / kind.size());
    };
    switch (passSel) {
    case PasswordLogic::Numbers: add(kDigits, 1.0); break;
    case PasswordLogic::Letters:
        add(kLower, 0.5);
        add(kUpper, 0.5);
        break;
    default:
        add(kLower, 1.0 / 3);
        add(kUpper, 1.0 / 3);
        add(kDigits, 1.0 / 3);
        break;
    }
    return set;
}

// The bound on each position's chi-square statistic. A run checks 3 types x 12 positions; with
// each check's false alarm at 1e-6 / 36, a fair source fails a whole run at most once in a
// million (union bound). Degrees of freedom: the set's size less one, 8, 49 and 58, which gives
// 50.87, 122.91 and 136.57.
constexpr double kRunFalseAlarm = 1e-6;
constexpr int kChecksPerRun = 3 * kLength;

double bound(const CharacterSet& set)
{
    return chisquare::criticalValue(int(set.characters.size()) - 1, kRunFalseAlarm / kChecksPerRun);
}

struct Sample {
    std::set<QString> distinct;
    QString outside;  // characters not in the set
    std::vector<std::vector<long>> counts;  // [position][character of the set]
    std::vector<double> statistics;  // per position
    std::vector<bool> seen;
};

Sample draw(RandomSource& random, int passSel)
{
    const CharacterSet set = characterSet(passSel);
    PasswordLogic logic(random);
    logic.setType(passSel);
    logic.setLength(kLength);
    Sample sample;
    sample.counts.assign(kLength, std::vector<long>(set.characters.size(), 0));
    sample.seen.assign(set.characters.size(), false);
    for (int i = 0; i < kPasswords; ++i) {
        const QString password = logic.generate().value();
        sample.distinct.insert(password);
        for (int position = 0; position < password.size() && position < kLength; ++position) {
            const qsizetype at = set.characters.indexOf(password.at(position));
            if (at < 0) {
                sample.outside += password.at(position);
                continue;
            }
            ++sample.counts[position][at];
            sample.seen[at] = true;
        }
    }
    for (const auto& counts : sample.counts)
        sample.statistics.push_back(chisquare::statistic(counts, set.probability));
    return sample;
}

// Returns n, n + 1, n + 2, ... whatever is asked: a fixed sequence, like any built-in one.
class CountingRandomSource : public RandomSource {
public:
    quint32 uniform(quint32 upperBound) override { return next_++ % upperBound; }

private:
    quint32 next_ = 0;
};

}  // namespace

class TestPasswordRandomness : public QObject {
    Q_OBJECT

private slots:
    void types_data()
    {
        QTest::addColumn<int>("passSel");
        QTest::newRow("Letters") << int(PasswordLogic::Letters);
        QTest::newRow("Numbers") << int(PasswordLogic::Numbers);
        QTest::newRow("Letters/Numbers") << int(PasswordLogic::Both);
    }

    void systemSourceGivesFairPasswords_data() { types_data(); }
    void systemSourceGivesFairPasswords()
    {
        QFETCH(int, passSel);
        SystemRandomSource random;
        const Sample sample = draw(random, passSel);
        const CharacterSet set = characterSet(passSel);

        // A repeat among 10,000 has the chance n^2 / 2N of a fair draw: 1.8e-4 for Numbers
        // (N = 9^12), below 1e-12 for the other two. One repeat is let pass, so that a fair
        // source fails this about once in 60 million runs, not once in 5,600; a source that
        // repeats itself makes thousands.
        QVERIFY2(kPasswords - int(sample.distinct.size()) <= 1,
                 qPrintable(QStringLiteral("%1 repeats").arg(kPasswords - int(sample.distinct.size()))));
        QCOMPARE(sample.outside, QString());
        for (qsizetype c = 0; c < set.characters.size(); ++c)
            QVERIFY2(sample.seen[c], qPrintable(QStringLiteral("never drawn: ") + set.characters.at(c)));
        const double limit = bound(set);
        for (int position = 0; position < kLength; ++position)
            QVERIFY2(sample.statistics[position] < limit,
                     qPrintable(QStringLiteral("position %1: chi-square %2, bound %3")
                                    .arg(position + 1)
                                    .arg(sample.statistics[position])
                                    .arg(limit)));
    }

    void fixedSequencesFail_data()
    {
        QTest::addColumn<int>("passSel");
        QTest::addColumn<bool>("counting");
        for (const auto& [name, passSel] : {std::pair {"Letters", int(PasswordLogic::Letters)},
                                            std::pair {"Numbers", int(PasswordLogic::Numbers)},
                                            std::pair {"Letters/Numbers", int(PasswordLogic::Both)}}) {
            QTest::addRow("%s, always the same draw", name) << passSel << false;
            QTest::addRow("%s, counting up", name) << passSel << true;
        }
    }

    // Every position of a fixed sequence lies far beyond the bound.
    void fixedSequencesFail()
    {
        QFETCH(int, passSel);
        QFETCH(bool, counting);
        ScriptedRandomSource constant({7});
        CountingRandomSource countingUp;
        RandomSource& random = counting ? static_cast<RandomSource&>(countingUp) : constant;
        const Sample sample = draw(random, passSel);
        const double limit = bound(characterSet(passSel));
        for (int position = 0; position < kLength; ++position)
            QVERIFY2(sample.statistics[position] > limit,
                     qPrintable(QStringLiteral("position %1: chi-square %2, bound %3")
                                    .arg(position + 1)
                                    .arg(sample.statistics[position])
                                    .arg(limit)));
    }

    // The bound's arithmetic against published values (the last three also from mpmath's
    // regularised incomplete gamma function, to 12 digits).
    void criticalValues_data()
    {
        QTest::addColumn<int>("df");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("critical");
        QTest::newRow("df 8 at 5%") << 8 << 0.05 << 15.5073;
        QTest::newRow("df 10 at 0.1%") << 10 << 0.001 << 29.5883;
        QTest::newRow("df 1 at 1e-6") << 1 << 1e-6 << 23.9281;
        QTest::newRow("df 8 at 1e-6/36") << 8 << 1e-6 / 36 << 50.8716;
        QTest::newRow("df 49 at 1e-6/36") << 49 << 1e-6 / 36 << 122.9120;
        QTest::newRow("df 58 at 1e-6/36") << 58 << 1e-6 / 36 << 136.5682;
    }
    void criticalValues()
    {
        QFETCH(int, df);
        QFETCH(double, alpha);
        QFETCH(double, critical);
        QVERIFY2(qAbs(chisquare::criticalValue(df, alpha) - critical) < 1e-4,
                 qPrintable(QString::number(chisquare::criticalValue(df, alpha), 'f', 6)));
        QVERIFY(qAbs(chisquare::upperTail(df, critical) / alpha - 1) < 1e-4);
    }
};

QTEST_APPLESS_MAIN(TestPasswordRandomness)
#include "tst_passwordrandomness.moc"
