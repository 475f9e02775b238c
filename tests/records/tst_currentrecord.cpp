// The record the main window shows, without a window: values deciphered when a record is
// reached, typed values and their signals, what a save and a move write to the file, the
// position and the modes.
#include "support/FixtureDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "records/model/CurrentRecord.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrine;

namespace {

// Holds an open database together with a record attached to it. Members are destroyed in reverse
// order of declaration, so `record` goes before `opened`, and the recordset it points at outlives
// it. Swapping the two declarations would break that.
struct Opened {
    explicit Opened(const QString& path) : opened(Database::openWithRecordset(path)), record(CipherKeys {})
    {
        // Only the raw pointer is handed over, and `opened` keeps the recordset. Attaching already
        // reaches the first record, so a test that wants to see signals from this step cannot use
        // `Opened`.
        record.attach(opened.recordset.get());
    }
    Recordset& rs() { return *opened.recordset; }
    Database::WithRecordset opened;
    CurrentRecord record;
};

}  // namespace

class TestCurrentRecord : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The file written last. Tests pass it to `fixture::read` to check what is really stored,
    // independently of what the model reports.
    QString path_;

    void writeRecords(const QList<FixtureRecord>& records)
    {
        // The random number keeps each test's file apart from the others in the shared directory,
        // which is removed with the test object.
        path_ = dir_.filePath(QStringLiteral("Travik%1.mdb").arg(QRandomGenerator::global()->generate()));
        fixture::write(path_, records);
    }

private slots:
    void reachingARecordDeciphersItsValues()
    {
        writeRecords(
            {fixture::clear("Ann", "alpha.example", "ann@alpha", "s3cret!", "https://alpha", "mail", "first"),
             fixture::clear("Bob", "beta.example", "bob", "hunter2")});
        Opened o(path_);
        CurrentRecord& r = o.record;
        QCOMPARE(r.position(), CurrentRecord::Position::OnRecord);
        QCOMPARE(r.value(CurrentRecord::UserName), QStringLiteral("Ann"));
        QCOMPARE(r.value(CurrentRecord::WebSiteName), QStringLiteral("alpha.example"));
        QCOMPARE(r.value(CurrentRecord::LoginName), QStringLiteral("ann@alpha"));
        QCOMPARE(r.value(CurrentRecord::Password), QStringLiteral("s3cret!"));
        QCOMPARE(r.value(CurrentRecord::WebSiteAdd), QStringLiteral("https://alpha"));
        QCOMPARE(r.value(CurrentRecord::TypeSite), QStringLiteral("mail"));
        QCOMPARE(r.value(CurrentRecord::Comments), QStringLiteral("first"));
        // `storedValue` gives the text as the file has it, still enciphered, while `value` gives
        // the deciphered text.
        QCOMPARE(r.storedValue(CurrentRecord::Password), fixture::read(path_)[0].Password.toString());
        QVERIFY(!r.changed());

        // Created after the attach, so the count covers the move alone.
        QSignalSpy reached(&r, &CurrentRecord::recordChanged);
        o.rs().MoveNext();
        QCOMPARE(reached.count(), 1);
        QCOMPARE(r.value(CurrentRecord::LoginName), QStringLiteral("bob"));
        QCOMPARE(r.value(CurrentRecord::Password), QStringLiteral("hunter2"));
        // Bob was written without comments, so this also shows that Ann's "first" does not linger
        // after the move. Qt compares a null and an empty string as equal.
        QCOMPARE(r.value(CurrentRecord::Comments), QString());
    }

    void typingChangesTheValueAndTellsIt()
    {
        writeRecords({fixture::clear("Ann", "alpha", "ann", "pw")});
        Opened o(path_);
        CurrentRecord& r = o.record;
        QSignalSpy values(&r, &CurrentRecord::valueChanged);
        r.setValue(CurrentRecord::TypeSite, QStringLiteral("bank"));
        QCOMPARE(values.count(), 1);
        // The signal's first argument names the field that changed.
        QCOMPARE(values.at(0).at(0).toInt(), int(CurrentRecord::TypeSite));
        QVERIFY(r.changed());
        QVERIFY(r.isChanged(CurrentRecord::TypeSite));
        QVERIFY(!r.isChanged(CurrentRecord::WebSiteName));
        r.setValue(CurrentRecord::TypeSite, QStringLiteral("bank"));  // the same text again
        QCOMPARE(values.count(), 1);
        // The fixture gave no type of site, so the empty string equals the starting value. A
        // change is therefore judged against what the record held, not by whether `setValue` was
        // ever called.
        r.setValue(CurrentRecord::TypeSite, QString());  // typed back to what it was
        QVERIFY(!r.changed());
    }

    void saveEnciphersFromTheModel()
    {
        writeRecords({fixture::clear("Ann", "alpha", "ann", "pw"), fixture::clear("Bob", "beta", "bob", "pw2")});
        Opened o(path_);
        CurrentRecord& r = o.record;
        r.beginEntry(CurrentRecord::Mode::Editing);
        r.setValue(CurrentRecord::LoginName, QStringLiteral("ann.new"));
        // The apostrophe would end a string literal if the value were pasted into SQL text, so it
        // has to arrive in the file unharmed.
        r.setValue(CurrentRecord::Password, QStringLiteral("Tr1cky'pw"));
        r.setValue(CurrentRecord::UserName, QStringLiteral("Annie"));
        r.save();
        const QList<FixtureRecord> rows = fixture::read(path_);
        QCOMPARE(fixture::fields(rows[0]),
                 fixture::fields(fixture::clear("Annie", "alpha", "ann.new", "Tr1cky'pw")));
        // The neighbouring row must stay as it was, which shows that the save reaches the current
        // record only.
        QCOMPARE(fixture::fields(rows[1]), fixture::fields(fixture::clear("Bob", "beta", "bob", "pw2")));
        QVERIFY(!r.changed());  // what was saved is what the record now holds
        QCOMPARE(r.value(CurrentRecord::Password), QStringLiteral("Tr1cky'pw"));
    }

    // A move writes what was typed into the boxes the window writes as they are; the user
    // name, login name and password only go in with Save.
    void aMoveWritesOnlyTheDirectlyWrittenValues()
    {
        writeRecords({fixture::clear("Ann", "alpha", "ann", "pw"), fixture::clear("Bob", "beta", "bob", "pw2")});
        Opened o(path_);
        CurrentRecord& r = o.record;
        r.setValue(CurrentRecord::Comments, QStringLiteral("typed"));
        r.setValue(CurrentRecord::Password, QStringLiteral("not saved"));
        // The move itself triggers the write: there is no `save()` in this test.
        o.rs().MoveNext();
        QCOMPARE(fixture::fields(fixture::read(path_)[0]),
                 fixture::fields(fixture::clear("Ann", "alpha", "ann", "pw", {}, {}, "typed")));
        QCOMPARE(r.value(CurrentRecord::UserName), QStringLiteral("Bob"));
        // The typed password is dropped by the move. It neither reaches Ann's row nor stays
        // pending on Bob's.
        QVERIFY(!r.changed());
    }

    // A long comment's box is read once the value is needed, not on every key.
    void aValueGivenLaterIsReadWhenSaved()
    {
        writeRecords({fixture::clear("Ann", "alpha", "ann", "pw")});
        Opened o(path_);
        int reads = 0;
        QString box = QStringLiteral("typed");
        // The lambda captures `box` and `reads` by reference, so it returns the text as it is at
        // the time of the call, and both must outlive the pending value.
        o.record.setValueLater(CurrentRecord::Comments, [&]() -> std::optional<QString> {
            ++reads;
            return box;
        });
        box = QStringLiteral("typed more");
        QCOMPARE(reads, 0);
        o.record.save();
        // One save costs one read, and it yields "typed more", the text set after the reader was
        // handed over.
        QCOMPARE(reads, 1);
        QCOMPARE(fixture::read(path_)[0].Comments.toString(), QStringLiteral("typed more"));
    }

    void saveWithNothingChangedWritesNothing()
    {
        writeRecords({fixture::clear("Ann", "alpha", "ann", "pw")});
        Opened o(path_);
        try {
            o.record.save();
            // Reached only if `save()` returns normally. `QFAIL` then records the failure and
            // leaves the function, so the test cannot pass without the exception.
            QFAIL("a save without a change wrote");
        } catch (const AppError& e) {
            QCOMPARE(e.number, dberr::NothingToWrite);
        }
    }

    // Values longer than a box can hold, as another tool may have written them.
    void longValuesAreKeptAndSavedWhole()
    {
        // 40,000 characters exceed the 32,767 that a `QLineEdit` takes by default. The rows are
        // given raw here, without `fixture::clear`, and the `QVariant()` columns have no value.
        const QString longSite(40000, QLatin1Char('s'));
        const QString longUser(40000, QLatin1Char('u'));
        writeRecords({{longUser, longSite, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
        Opened o(path_);
        CurrentRecord& r = o.record;
        QCOMPARE(r.value(CurrentRecord::WebSiteName), longSite);
        r.beginEntry(CurrentRecord::Mode::Editing);
        r.setValue(CurrentRecord::Comments, QStringLiteral("edited"));
        r.save();
        const FixtureRecord row = fixture::read(path_)[0];
        // Only the comments were edited, so the long site name and user name must come back at
        // full length.
        QCOMPARE(row.WebSiteName.toString(), longSite);
        QCOMPARE(row.UserName.toString(), longUser);
        QCOMPARE(row.Comments.toString(), QStringLiteral("edited"));
    }

    void aLoginNameTheCipherCannotReadShowsEmptyAndIsKept()
    {
        const QString stored(300, QLatin1Char('x'));  // beyond what the cipher carries
        writeRecords({{QStringLiteral("Ann"), QStringLiteral("alpha"), stored, QVariant(), QVariant(),
                       QVariant(), QVariant()}});
        // Opened by hand instead of through `Opened`, because the spy has to be connected before
        // `attach` reads the record and reports the failure.
        const auto opened = Database::openWithRecordset(path_);
        CurrentRecord r;
        QSignalSpy failed(&r, &CurrentRecord::decipherFailed);
        r.attach(opened.recordset.get());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(r.value(CurrentRecord::LoginName), QString());
        r.setValue(CurrentRecord::Comments, QStringLiteral("edited"));
        r.save();
        // The login name shows as empty but counts as unchanged, so saving the comments must not
        // replace the stored text with that empty value.
        QCOMPARE(fixture::read(path_)[0].LoginName.toString(), stored);
    }

    void positionFollowsTheRecordset()
    {
        writeRecords({fixture::clear("Ann", "alpha", "ann", "pw"), fixture::clear("Bob", "beta", "bob", "pw2")});
        Opened o(path_);
        CurrentRecord& r = o.record;
        QCOMPARE(r.position(), CurrentRecord::Position::OnRecord);
        o.rs().MoveLast();
        // From the last record, one more step leaves the recordset past its end, where there are
        // no values to show.
        o.rs().MoveNext();
        QCOMPARE(r.position(), CurrentRecord::Position::AfterLast);
        QCOMPARE(r.value(CurrentRecord::UserName), QString());
        o.rs().MoveFirst();
        o.rs().MovePrevious();
        QCOMPARE(r.position(), CurrentRecord::Position::BeforeFirst);
        o.rs().MoveFirst();
        o.rs().AddNew();
        // A record being added counts as a record although it is not in the file yet; its values
        // start empty.
        QCOMPARE(r.position(), CurrentRecord::Position::OnRecord);
        QCOMPARE(r.value(CurrentRecord::UserName), QString());
        // Attaching null detaches the record, and `None` tells this apart from standing before the
        // first or after the last record.
        r.attach(nullptr);
        QCOMPARE(r.position(), CurrentRecord::Position::None);
    }

    void modes()
    {
        // No recordset is attached: the modes work without a database.
        CurrentRecord r;
        QSignalSpy modes(&r, &CurrentRecord::modeChanged);
        QCOMPARE(r.mode(), CurrentRecord::Mode::Browse);
        r.setMode(CurrentRecord::Mode::Searching);
        QVERIFY(r.searching());
        // An edit during a search comes back to the search.
        r.beginEntry(CurrentRecord::Mode::Editing);
        QVERIFY(r.entering());
        QVERIFY(!r.searching());
        r.endEntry();
        QCOMPARE(r.mode(), CurrentRecord::Mode::Searching);
        r.setMode(CurrentRecord::Mode::Browse);
        r.beginEntry(CurrentRecord::Mode::Adding);
        r.endEntry();
        QCOMPARE(r.mode(), CurrentRecord::Mode::Browse);
        r.setMode(CurrentRecord::Mode::Browse);  // no change, no signal
        // The six signals are Searching, Editing, back to Searching, Browse, Adding and back to
        // Browse. The last `setMode` adds none.
        QCOMPARE(modes.count(), 6);
    }
};

// Runs on a `QCoreApplication`, so no display is needed. The moc file is included below because
// the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(TestCurrentRecord)
#include "tst_currentrecord.moc"
