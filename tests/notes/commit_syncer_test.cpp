// The window's connection with its commits synced to the disk off its thread:
// the saves land and are synced, a long log is copied into the database, and
// the connection gets its own syncing back when the syncer goes.

#include "keep_fixture.h"

#include "notes/commit_syncer.h"

#include <QSqlQuery>
#include <QTest>

namespace {

int Pragma(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("pragma ") + name) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class CommitSyncerTest : public QObject {
    Q_OBJECT
private slots:
    void savesAreSyncedAndReadByOthers();
    void longLogIsCopiedIntoTheDatabase();
    void connectionSyncsItselfAgainAfterwards();
};

void CommitSyncerTest::savesAreSyncedAndReadByOthers()
{
    NotesFixture f;
    QVERIFY(f.ok);
    notes::CommitSyncer syncer(f.db(), f.dbPath());
    QVERIFY(syncer.Attached());
    QCOMPARE(Pragma(f.db(), QStringLiteral("synchronous")), 1);
    for (int i = 1; i <= 30; ++i)
        QVERIFY(f.store().Save(QStringLiteral("202612%1").arg(i, 2, 10, QLatin1Char('0')), Note(QStringLiteral("第 %1 条").arg(i))));
    QVERIFY(syncer.WaitSynced(10000));
    QVERIFY(syncer.Syncs() >= 1);
    // Another connection (the indexer, the terminal tool) reads every save.
    QVERIFY(notes::OpenNoteDatabase(f.dbPath(), QStringLiteral("reader"), 1000));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("reader"), false));
        QVERIFY(q.exec(QStringLiteral("select count(*) from UserCon")) && q.next());
        QCOMPARE(q.value(0).toInt(), 30);
    }
    notes::CloseNoteDatabase(QStringLiteral("reader"));
}

void CommitSyncerTest::longLogIsCopiedIntoTheDatabase()
{
    NotesFixture f;
    QVERIFY(f.ok);
    notes::CommitSyncer syncer(f.db(), f.dbPath());
    // One commit of some 8 MB: far more log frames than a checkpoint waits for.
    QSqlQuery q(f.db());
    QVERIFY(q.exec(QStringLiteral("begin")));
    for (int i = 0; i < 200; ++i) {
        QVERIFY(q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)")));
        q.addBindValue(QStringLiteral("2020%1").arg(i, 4, 10, QLatin1Char('0')));
        q.addBindValue(QByteArray(40000, char('a' + i % 26)));
        QVERIFY(q.exec());
    }
    QVERIFY(q.exec(QStringLiteral("commit")));
    QVERIFY(syncer.WaitSynced(10000));
    QCOMPARE(syncer.Checkpoints(), 1);
    // The database file itself now holds the rows.
    QVERIFY(QFileInfo(f.dbPath()).size() > 8'000'000);
}

void CommitSyncerTest::connectionSyncsItselfAgainAfterwards()
{
    NotesFixture f;
    QVERIFY(f.ok);
    {
        notes::CommitSyncer syncer(f.db(), f.dbPath());
        QVERIFY(f.store().Save(QStringLiteral("20261213"), Note(QStringLiteral("最后一条"))));
    } // the last commit synced on the way out
    QCOMPARE(Pragma(f.db(), QStringLiteral("synchronous")), 2);
    QCOMPARE(Pragma(f.db(), QStringLiteral("wal_autocheckpoint")), notes::CommitSyncer::CheckpointFrames);
    QVERIFY(f.store().Save(QStringLiteral("20261214"), Note(QStringLiteral("又一条"))));
    f.close();
    QVERIFY(f.reopen());
    QVERIFY(f.found(QStringLiteral("20261213")));
    QVERIFY(f.found(QStringLiteral("20261214")));
    // A connection that is not open has nothing to attach to.
    const notes::CommitSyncer none(QSqlDatabase(), f.dbPath());
    QVERIFY(!none.Attached());
}

QTEST_GUILESS_MAIN(CommitSyncerTest)
#include "commit_syncer_test.moc"
