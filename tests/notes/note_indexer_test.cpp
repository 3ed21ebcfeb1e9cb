// The search texts of an existing database, written by an older build or by
// hand: built in the background in committed batches, resumed after a stop or
// a kill, and found by the search for every day already done.

#include "search_fixture.h"

#include "notes/note_indexer.h"
#include "notes/note_search.h"

#include <QProcess>
#include <QTest>

namespace {

QString Key(int i)
{
    return QDate(2000, 1, 1).addDays(i).toString(QStringLiteral("yyyyMMdd"));
}

// A unique word in every note, in Chinese.
QString Word(int i)
{
    return QStringLiteral("记%1号").arg(i);
}

// An older build's database: notes in UserCon only.
bool WriteOldNotes(NotesFixture& fx, int count)
{
    QSqlQuery(fx.db()).exec(QStringLiteral("begin"));
    for (int i = 0; i < count; ++i)
        if (!fx.WriteOld(Key(i), RtfNote({QStringLiteral("第一段"), QStringLiteral("今天 %1 完").arg(Word(i))})))
            return false;
    return QSqlQuery(fx.db()).exec(QStringLiteral("commit"));
}

int Indexed(NotesFixture& fx)
{
    return fx.Value(QStringLiteral("select count(*) from NoteText")).toInt();
}

// Every day with a row in NoteText is found by its word, and no other.
void VerifyFoundExactlyTheIndexed(NotesFixture& fx, int count)
{
    QSet<int> indexed;
    QSqlQuery q(fx.db());
    QVERIFY(q.exec(QStringLiteral("select day from NoteText")));
    while (q.next())
        indexed.insert(q.value(0).toInt());
    for (int i = 0; i < count; i += 7) {
        const notes::SearchResult r = notes::SearchNotes(fx.db(), Word(i));
        QVERIFY2(r.ok, qPrintable(r.error));
        const bool done = indexed.contains(Key(i).toInt());
        QCOMPARE(r.hits.size(), done ? 1 : 0);
        if (done)
            QCOMPARE(r.hits[0].day.toString(QStringLiteral("yyyyMMdd")), Key(i));
    }
}

} // namespace

class NoteIndexerTest : public QObject {
    Q_OBJECT
private slots:
    void stoppedAndResumed();
    void killedAndResumed();
    void noteChangedByAnOlderBuildIsIndexedAgain();
    void textsWithoutTheirLastCharactersGetThem();
};

void NoteIndexerTest::stoppedAndResumed()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    const int count = 400;
    QVERIFY(WriteOldNotes(fx, count));
    QCOMPARE(Indexed(fx), 0);

    std::atomic<bool> stop{false};
    QList<QPair<int, int>> reports;
    notes::NoteIndexer::ReadBatch = 64;
    notes::NoteIndexer first(fx.path);
    const notes::NoteIndexer::Result r1 = first.Run(stop, [&](int done, int total) {
        reports.append({done, total});
        if (done >= 128)
            stop = true;
    });
    QVERIFY2(r1.ok, qPrintable(r1.error));
    QCOMPARE(reports.first(), qMakePair(0, count));
    QCOMPARE(Indexed(fx), 128);
    // Newest first: the latest days are the ones done.
    QCOMPARE(fx.Value(QStringLiteral("select min(day) from NoteText")).toString(), Key(count - 128));
    VerifyFoundExactlyTheIndexed(fx, count);

    // A save meanwhile makes its day's text itself.
    QVERIFY(fx.Save(Key(3), RtfNote({QStringLiteral("改过 %1").arg(Word(3))})));

    stop = false;
    reports.clear();
    const notes::NoteIndexer::Result r2 = notes::NoteIndexer(fx.path).Run(stop, [&](int done, int total) {
        reports.append({done, total});
    });
    QVERIFY2(r2.ok, qPrintable(r2.error));
    QCOMPARE(reports.first(), qMakePair(0, count - 128 - 1));
    QCOMPARE(reports.last(), qMakePair(count - 129, count - 129));
    QCOMPARE(Indexed(fx), count);
    VerifyFoundExactlyTheIndexed(fx, count);
    QCOMPARE(notes::SearchNotes(fx.db(), QStringLiteral("改过")).hits.size(), 1);

    // Nothing left: a third run has nothing to do.
    reports.clear();
    QVERIFY(notes::NoteIndexer(fx.path).Run(stop, [&](int done, int total) { reports.append({done, total}); }).ok);
    QCOMPARE(reports, (QList<QPair<int, int>>{{0, 0}}));
}

void NoteIndexerTest::killedAndResumed()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    const int count = 1500;
    QVERIFY(WriteOldNotes(fx, count));
    const QString runner = QCoreApplication::applicationDirPath() + QStringLiteral("/note_index_runner");
    int kills = 0;
    for (int run = 0; run < 20 && Indexed(fx) < count; ++run) {
        QProcess p;
        p.start(runner, {fx.path});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        // Killed once it has done some, at a moment that differs from run to run.
        QByteArray out;
        while (p.state() == QProcess::Running && out.count('\n') < 2 + run % 3)
            if (p.waitForReadyRead(5000))
                out += p.readAllStandardOutput();
        QTest::qWait(run % 4);
        p.kill();
        QVERIFY(p.waitForFinished());
        if (p.exitStatus() == QProcess::CrashExit)
            ++kills;
        QCOMPARE(fx.Value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        QSqlQuery check(fx.db());
        QVERIFY(check.exec(QStringLiteral("insert into NoteFts(NoteFts) values ('integrity-check')")));
        VerifyFoundExactlyTheIndexed(fx, count);
    }
    QVERIFY(kills > 0);
    std::atomic<bool> stop{false};
    QVERIFY(notes::NoteIndexer(fx.path).Run(stop).ok);
    QCOMPARE(Indexed(fx), count);
    VerifyFoundExactlyTheIndexed(fx, count);
}

void NoteIndexerTest::noteChangedByAnOlderBuildIsIndexedAgain()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.Save("20240301", RtfNote({"公园散步"})));
    // An older build rewrites the note: UserCon only.
    QSqlQuery q(fx.db());
    QVERIFY(q.prepare(QStringLiteral("update UserCon set data = ? where conIndex = '20240301'")));
    q.addBindValue(RtfNote({"火车站"}));
    QVERIFY(q.exec());
    std::atomic<bool> stop{false};
    const notes::NoteIndexer::Result r = notes::NoteIndexer(fx.path).Run(stop);
    QVERIFY(r.ok);
    QCOMPARE(r.indexed, 1);
    QCOMPARE(notes::SearchNotes(fx.db(), QStringLiteral("公园散步")).hits.size(), 0);
    QCOMPARE(notes::SearchNotes(fx.db(), QStringLiteral("火车站")).hits.size(), 1);
}

// A database whose texts an earlier build made, before their last two
// characters were kept: the indexer adds them, and a short search then finds a
// text that holds it only at its end.
void NoteIndexerTest::textsWithoutTheirLastCharactersGetThem()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.Save("20240301", QByteArray("写代码")));
    QVERIFY(fx.Save("20240302", QByteArray("码")));
    QVERIFY(QSqlQuery(fx.db()).exec(QStringLiteral("delete from NoteTail")));
    QCOMPARE(notes::SearchNotes(fx.db(), QStringLiteral("码")).hits.size(), 0);
    std::atomic<bool> stop{false};
    QVERIFY(notes::NoteIndexer(fx.path).Run(stop).ok);
    QCOMPARE(notes::SearchNotes(fx.db(), QStringLiteral("码")).hits.size(), 2);
    QCOMPARE(notes::SearchNotes(fx.db(), QStringLiteral("代码")).hits.size(), 1);
}

QTEST_MAIN(NoteIndexerTest)
#include "note_indexer_test.moc"
