// The password strength estimate: the word a user sees for a password, the record's own names
// counting as easy guesses, and calls from several threads at once.
#include <QtTest>
#include <thread>
#include <vector>

#include "platform/strength/PasswordStrength.h"

using namespace kestrine;

// Runs passwords through estimateStrength and checks the word a user would see, with the number of
// guesses behind it where the word alone is too coarse. The tables fix the word for typical
// passwords, then for passwords built from known words passed as the second argument. The last
// test repeats estimates on several threads and expects exactly the results of a single one.
class TestPasswordStrength : public QObject {
    Q_OBJECT
private slots:
    void wordOfPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("word");
        QTest::newRow("empty") << ""
                               << "Very weak";
        QTest::newRow("password") << "password"
                                  << "Very weak";
        QTest::newRow("keyboard row") << "qwerty"
                                      << "Very weak";
        QTest::newRow("digits") << "123456"
                                << "Very weak";
        QTest::newRow("a name") << "Sommerfeld"
                                << "Weak";
        QTest::newRow("two words") << "bluewhale"
                                   << "Fair";
        // The same two words as the row above, so the step from Fair to Strong comes from the
        // capitals, the digit and the sign alone.
        QTest::newRow("two words, capitals, a digit and a sign") << "Blue9Whale!"
                                                                << "Strong";
        QTest::newRow("four words") << "correcthorsebatterystaple"
                                    << "Very strong";
        QTest::newRow("long random") << "x7#Qm!2vLp9@zR4w"
                                     << "Very strong";
        QTest::newRow("not ASCII") << QString::fromUtf8("Fjørd-Ålesund-Ærø-2031") << "Very strong";
    }
    void wordOfPassword()
    {
        QFETCH(QString, password);
        QFETCH(QString, word);
        const PasswordStrength strength = estimateStrength(password);
        QCOMPARE(strength.word(), word);
        // Holds for the empty password too, so the number of guesses never reaches zero.
        QVERIFY(strength.guesses >= 1);
    }

    // Sets the score by hand, so the five words are tested without the estimator; the order of the
    // list is the order of the scores 0 to 4.
    void scoreBoundsOfWords()
    {
        const QStringList words = {"Very weak", "Weak", "Fair", "Strong", "Very strong"};
        for (int score = 0; score <= 4; ++score) {
            PasswordStrength strength;
            strength.score = score;
            QCOMPARE(strength.word(), words[score]);
        }
    }

    // A password made of the record's own names is among the first an attacker tries.
    void knownWordsLowerStrength_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("knownWords");
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("with");
        // The known word has capitals and a space that the password lacks, so it has to match
        // without regard to either.
        QTest::newRow("site name") << "kestrinebank" << QStringList {"Kestrine Bank"} << "Strong"
                                   << "Very weak";
        // The empty entries, as from blank fields of a record, must not upset the match. The year
        // is not a known word and still adds guesses, which is why this ends at Weak and not Very
        // weak.
        QTest::newRow("site name and a year")
            << "kestrinebank2024" << QStringList {"", "Kestrine Bank", ""} << "Very strong"
            << "Weak";
        // Only the part before the @ is in the password, and without its dot; the other two
        // entries do not occur in it and must not hide the match.
        QTest::newRow("part of a login name")
            << "Marwoodhollis" << QStringList {"Ann", "Shop", "marwood.hollis@example.com"} << "Strong"
            << "Very weak";
    }
    void knownWordsLowerStrength()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, knownWords);
        QFETCH(QString, without);
        QFETCH(QString, with);
        const PasswordStrength alone = estimateStrength(password);
        const PasswordStrength known = estimateStrength(password, knownWords);
        QCOMPARE(alone.word(), without);
        QCOMPARE(known.word(), with);
        // The word has only five steps, so the guesses are compared as well, and they must drop
        // strictly.
        QVERIFY(known.guesses < alone.guesses);
    }

    void sameFromManyThreads()
    {
        const QStringList passwords = {"password", "kestrinebank2024", "x7#Qm!2vLp9@zR4w", "blue9whale"};
        // Worked out before any thread starts, as the reference. The threads compare with != on
        // doubles, so an estimate has to be repeatable to the last bit.
        std::vector<double> expected;
        for (const QString& password : passwords)
            expected.push_back(estimateStrength(password, {"Kestrine Bank"}).guesses);
        // One counter for each thread, so they need no lock; the vector has its full size from the
        // start and its elements do not move.
        std::vector<int> mismatches(4, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round)
                    for (int i = 0; i < passwords.size(); ++i)
                        if (estimateStrength(passwords[i], {"Kestrine Bank"}).guesses != expected[i])
                            ++mismatches[t];
            });
        // All threads must be joined before the counters are read, and before a failing QCOMPARE
        // could leave the function: destroying a thread that is still joinable ends the program.
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(mismatches, std::vector<int>(4, 0));
    }
};

QTEST_GUILESS_MAIN(TestPasswordStrength)
#include "tst_passwordstrength.moc"
