// The decision of one day from (last synced, here now, server now), as a
// table of named cases: no database, no network.

#include "sync/sync_decision.h"

#include <QTest>

using namespace notesync;

// QTest data columns need a registered metatype, so SyncAction can be a column only after this
// declaration.
Q_DECLARE_METATYPE(notesync::SyncAction)

namespace {

// A note's content in the table: "A", "B"... with the same letter meaning the
// same text; a trailing "*" the same text in another formatting.
qint64 DataHash(const QString& v) { return qHash(v) | 1; }
// DataHash ORs in 1, so a data hash is never zero, and it hashes the whole string. The text hash
// drops '*'. So "A*" and "A" share a text hash but differ in data hash, which models the same text
// in another formatting.
QByteArray TextHashOf(const QString& v) { return QString(v).remove(QLatin1Char('*')).toLatin1(); }

// An empty string means the day was never synced, giving a default SyncedDay with known false.
// Otherwise the record carries etag "1", so a row whose etag column is "1" means the server copy
// is unchanged since that sync.
SyncedDay Last(const QString& v)
{
    SyncedDay s;
    if (v.isEmpty())
        return s;
    s.known = true;
    s.href = QStringLiteral("/cal/20240210.ics");
    s.etag = "\"1\"";
    s.dataHash = DataHash(v);
    s.textHash = TextHashOf(v);
    return s;
}

// An empty string means no note here, so has stays false.
LocalDay Here(const QString& v)
{
    LocalDay l;
    if (v.isEmpty())
        return l;
    l.has = true;
    l.dataHash = DataHash(v);
    l.textHash = TextHashOf(v);
    return l;
}

// v: "" no resource, "-" a resource without text; etag: "1" as last synced.
RemoteDay There(const QString& v, const QByteArray& etag, int foreign = 0)
{
    // foreign is set before the empty check, so a day with only other clients' entries (row
    // "foreign entry, nothing else") still reports them.
    RemoteDay r;
    r.foreign = foreign;
    if (v.isEmpty())
        return r;
    r.exists = true;
    r.etag = "\"" + etag + "\"";
    // "-" yields a resource that exists and has an etag but no text: exists is true and has is
    // false.
    if (v == QLatin1String("-"))
        return r;
    r.has = true;
    r.dataHash = DataHash(v);
    r.textHash = TextHashOf(v);
    return r;
}

} // namespace

class SyncDecisionTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is read as last synced, here, there, server etag, foreign count, then the expected
    // action and merge flag. For example, in "edited both, same text" the record says A while both
    // sides say B under etag 2. Decide answers Record, because the sides already agree and only
    // the record must learn the new etag.
    void decide_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<int>("foreign");
        QTest::addColumn<SyncAction>("action");
        QTest::addColumn<bool>("merge");
        const auto N = SyncAction::Nothing;
        // Never synced.
        QTest::newRow("new here") << "" << "A" << "" << QByteArray() << 0 << SyncAction::Upload << false;
        QTest::newRow("new there") << "" << "" << "A" << QByteArray("7") << 0 << SyncAction::Download << false;
        // With nothing anywhere there is nothing to do.
        QTest::newRow("nowhere") << "" << "" << "" << QByteArray() << 0 << N << false;
        // With no record the sides are compared by text hash. "A*" here and "A" there are the same
        // text, so they are recorded, not treated as a conflict.
        QTest::newRow("second computer, same text") << "" << "A" << "A" << QByteArray("7") << 0 << SyncAction::Record << false;
        QTest::newRow("second computer, same text other format") << "" << "A*" << "A" << QByteArray("7") << 0
                                                                  << SyncAction::Record << false;
        QTest::newRow("second computer, other text") << "" << "A" << "B" << QByteArray("7") << 0
                                                     << SyncAction::Conflict << false;
        // A server resource without text does not count as a note, so the local note is uploaded
        // over it.
        QTest::newRow("empty resource there, note here") << "" << "A" << "-" << QByteArray("7") << 0
                                                         << SyncAction::Upload << false;
        // Synced before.
        QTest::newRow("unchanged") << "A" << "A" << "A" << QByteArray("1") << 0 << N << false;
        QTest::newRow("new etag, same content") << "A" << "A" << "A" << QByteArray("2") << 0 << SyncAction::Record << false;
        QTest::newRow("edited here") << "A" << "B" << "A" << QByteArray("1") << 0 << SyncAction::Update << false;
        // "A*" differs from the record only in data hash, and a formatting change alone is still
        // pushed with Update.
        QTest::newRow("formatted here") << "A" << "A*" << "A" << QByteArray("1") << 0 << SyncAction::Update << false;
        QTest::newRow("edited there") << "A" << "A" << "B" << QByteArray("2") << 0 << SyncAction::Download << false;
        QTest::newRow("edited both, same text") << "A" << "B" << "B" << QByteArray("2") << 0 << SyncAction::Record << false;
        QTest::newRow("edited both") << "A" << "B" << "C" << QByteArray("2") << 0 << SyncAction::Conflict << false;
        // With the server copy unchanged, an emptied local note becomes a deletion on the server.
        // The next row is the mirror case, where a resource gone from the server empties the local
        // note.
        QTest::newRow("emptied here") << "A" << "" << "A" << QByteArray("1") << 0 << SyncAction::DeleteRemote << false;
        QTest::newRow("deleted there") << "A" << "A" << "" << QByteArray() << 0 << SyncAction::EmptyLocal << false;
        QTest::newRow("emptied there") << "A" << "A" << "-" << QByteArray("2") << 0 << SyncAction::EmptyLocal << false;
        // Gone on both sides, only the sync record is left to drop.
        QTest::newRow("gone both") << "A" << "" << "" << QByteArray() << 0 << SyncAction::Forget << false;
        // A deletion on one side loses to an edit on the other. Here the server edit is
        // downloaded, and in the next row the local edit is uploaded again.
        QTest::newRow("emptied here, edited there") << "A" << "" << "B" << QByteArray("2") << 0
                                                    << SyncAction::Download << false;
        QTest::newRow("edited here, deleted there") << "A" << "B" << "" << QByteArray() << 0
                                                    << SyncAction::Upload << false;
        // Other clients' entries of the day.
        QTest::newRow("foreign entry, nothing else") << "" << "" << "" << QByteArray() << 1 << N << true;
        // Foreign entries set mergeForeign, while the action still follows the day's own content.
        // A count of 2 is treated like 1.
        QTest::newRow("foreign entry beside ours") << "A" << "A" << "A" << QByteArray("1") << 2 << N << true;
        QTest::newRow("foreign entry, edited here") << "A" << "B" << "A" << QByteArray("1") << 1
                                                    << SyncAction::Update << true;
    }
    void decide()
    {
        QFETCH(QString, last);
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(QByteArray, etag);
        QFETCH(int, foreign);
        QFETCH(SyncAction, action);
        QFETCH(bool, merge);
        // Actions are compared by ActionName, so a failure prints names rather than enum values.
        const SyncDecision d = Decide(Last(last), Here(local), There(remote, etag, foreign));
        QCOMPARE(ActionName(d.action), ActionName(action));
        QCOMPARE(d.mergeForeign, merge);
    }
};

QTEST_GUILESS_MAIN(SyncDecisionTest)
#include "sync_decision_test.moc"
