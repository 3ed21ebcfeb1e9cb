#include "notes/note_indexer.h"

#include "notes/note_database.h"
#include "notes/note_schema.h"
#include "notes/note_store.h"
#include "notes/note_search_text.h"
#include "platform/rtf.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <mutex>

namespace notes {

namespace {

QString KeyOfDay(int day)
{
    return QStringLiteral("%1").arg(day, 8, 10, QLatin1Char('0'));
}

// Drops the texts and their index. An index damaged so far that SQLite cannot
// open it cannot be dropped either: its own tables go, then its entry in the
// schema. The connection must be opened again afterwards, and EnsureSchema
// makes the tables anew, empty.
bool DropSearchTables(QSqlDatabase& db, QString* error)
{
    auto run = [&](const QStringList& statements) {
        QSqlQuery q(db);
        for (const QString& sql : statements) {
            if (!q.exec(sql)) {
                if (error)
                    *error = q.lastError().text();
                QSqlQuery(db).exec(QStringLiteral("rollback"));
                return false;
            }
        }
        return true;
    };
    const QString begin = QStringLiteral("begin immediate");
    const QString dropText = QStringLiteral("drop table if exists NoteText");
    const QString commit = QStringLiteral("commit");
    const QString dropTail = QStringLiteral("drop table if exists NoteTail");
    if (run({begin, dropText, dropTail, QStringLiteral("drop table if exists NoteFts"), commit}))
        return true;
    return run({begin, dropText, dropTail, QStringLiteral("drop table if exists NoteFts_data"),
                QStringLiteral("drop table if exists NoteFts_idx"), QStringLiteral("drop table if exists NoteFts_docsize"),
                QStringLiteral("drop table if exists NoteFts_config"), QStringLiteral("pragma writable_schema = on"),
                QStringLiteral("delete from sqlite_master where type = 'table' and name = 'NoteFts'"),
                QStringLiteral("pragma writable_schema = off"), commit});
}

struct Item {
    int day = 0;
    qint64 seen = 0; // the row's hash when the note was read; 0: no row
    qint64 hash = 0;
    QString body;
};

class Pass {
public:
    Pass(QSqlDatabase db, const std::atomic<bool>& stop) : FDb(std::move(db)), FStop(stop) {}

    // Texts made before their last characters were kept (an earlier build of
    // this program) get them, in short batches of days; until then a one- or
    // two-character search may miss a text that holds it only at its end.
    // How many texts the last FindStale read.
    qsizetype TextRows() const { return FTextRows; }

    // textRows: how many texts FindStale read, so that NoteText is not read again.
    bool FillTails(qsizetype textRows, QString& error)
    {
        QSqlQuery q(FDb);
        if (!q.exec(QStringLiteral("select count(*) from NoteTail")) || !q.next())
            return Fail(q, error);
        const bool missing = textRows > q.value(0).toLongLong();
        q.finish();
        constexpr int Days = 1000;
        for (int from = 0; missing && !FStop;) {
            if (!q.exec(QStringLiteral("select max(day) from (select day from NoteText where day > %1 order by day limit %2)")
                            .arg(from).arg(Days))
                || !q.next())
                return Fail(q, error);
            if (q.value(0).isNull())
                break;
            const int to = q.value(0).toInt();
            q.finish();
            std::unique_lock<QMutex> gate(NoteWriteGate());
            if (!q.exec(TailsOfTexts() + QStringLiteral(" where day > %1 and day <= %2").arg(from).arg(to)))
                return Fail(q, error);
            from = to;
        }
        return true;
    }

    // The days whose text is missing or out of date, newest first.
    bool FindStale(QList<int>& stale, QString& error)
    {
        QSqlQuery q(FDb);
        q.setForwardOnly(true);
        // One snapshot for the texts and the notes.
        if (!q.exec(QStringLiteral("begin")))
            return Fail(q, error);
        QHash<int, qint64> hashes;
        if (!q.exec(QStringLiteral("select day, srcHash from NoteText")))
            return Fail(q, error);
        while (q.next())
            hashes.insert(q.value(0).toInt(), q.value(1).toLongLong());
        FTextRows = hashes.size();
        q.finish();
        QSet<int> seen;
        const bool ok = NoteStore(FDb).ForEachNote({}, {},
            [&](const QString& key, const QByteArray& data) {
                const int day = TextDayOfKey(key);
                // Of several rows of a day the first counts, as for a load.
                if (day != 0 && !seen.contains(day)) {
                    seen.insert(day);
                    if (hashes.value(day) != NoteDataHash(data))
                        stale.append(day);
                }
                return !FStop;
            },
            &error);
        QSqlQuery(FDb).exec(QStringLiteral("commit"));
        std::sort(stale.begin(), stale.end(), std::greater<int>());
        return ok;
    }

    // Reads the notes of the days and their texts' hashes, then makes the texts.
    bool Read(const QList<int>& days, QList<Item>& items, QString& error)
    {
        QSqlQuery q(FDb);
        if (!q.exec(QStringLiteral("begin")))
            return Fail(q, error);
        QList<QByteArray> data;
        for (const int day : days) {
            const NoteStore::LoadResult r = NoteStore(FDb).Load(KeyOfDay(day));
            if (!r.ok) {
                error = r.error;
                QSqlQuery(FDb).exec(QStringLiteral("rollback"));
                return false;
            }
            Item item;
            item.day = day;
            if (!q.prepare(QStringLiteral("select srcHash from NoteText where day = ?")))
                return Fail(q, error);
            q.addBindValue(day);
            if (!q.exec())
                return Fail(q, error);
            if (q.next())
                item.seen = q.value(0).toLongLong();
            q.finish();
            items.append(item);
            data.append(r.data);
        }
        QSqlQuery(FDb).exec(QStringLiteral("commit"));
        // The texts are made outside any transaction.
        for (qsizetype i = 0; i < items.size(); ++i) {
            items[i].hash = NoteDataHash(data[i]);
            items[i].body = platform::NotePlainText(data[i]);
        }
        return true;
    }

    // Writes items from first on in one short transaction; returns the index
    // of the first item not written, or -1 on failure.
    qsizetype Write(const QList<Item>& items, qsizetype first, QString& error)
    {
        // The gate is never held while another program's lock is waited for:
        // the editor's saves would wait behind it.
        std::unique_lock<QMutex> gate(NoteWriteGate(), std::defer_lock);
        QSqlQuery q(FDb);
        for (;;) {
            // A save of the editor that waits goes first.
            for (int i = 0; i < 200 && SaveWaiting() > 0; ++i)
                QThread::usleep(500);
            gate.lock();
            if (q.exec(QStringLiteral("begin immediate")))
                break;
            gate.unlock();
            const QString nativeCode = q.lastError().nativeErrorCode();
            if ((nativeCode != QLatin1String("5") && nativeCode != QLatin1String("6")) || FStop) {
                error = q.lastError().text();
                return -1;
            }
            QThread::msleep(50);
        }
        QElapsedTimer t;
        t.start();
        qsizetype i = first;
        for (; i < items.size(); ++i) {
            const Item& it = items[i];
            if (it.hash == it.seen)
                continue; // saved meanwhile with this very document
            if (!WriteNoteText(FDb, it.day, it.hash, it.body, &error, &it.seen)) {
                QSqlQuery(FDb).exec(QStringLiteral("rollback"));
                return -1;
            }
            if (t.elapsed() >= NoteIndexer::BatchMs) {
                ++i;
                break;
            }
        }
        if (!q.exec(QStringLiteral("commit"))) {
            error = q.lastError().text();
            QSqlQuery(FDb).exec(QStringLiteral("rollback"));
            return -1;
        }
        return i;
    }

private:
    bool Fail(QSqlQuery& q, QString& error)
    {
        error = q.lastError().text();
        q.finish();
        QSqlQuery(FDb).exec(QStringLiteral("rollback"));
        return false;
    }

    QSqlDatabase FDb;
    const std::atomic<bool>& FStop;
    qsizetype FTextRows = 0;
};

} // namespace

NoteIndexer::Result NoteIndexer::Run(const std::atomic<bool>& stop, const Progress& progress, bool rebuild)
{
    Result result;
    const QString name = QStringLiteral("NoteIndexer-%1").arg(quintptr(this), 0, 16);
    // Another program's lock is waited for patiently: nobody waits for the indexer.
    constexpr int LockWaitMs = 2000;
    if (rebuild) {
        if (!OpenNoteDatabase(FPath, name, LockWaitMs, &result.error))
            return result;
        QSqlDatabase db = QSqlDatabase::database(name, false);
        const bool dropped = DropSearchTables(db, &result.error);
        db = QSqlDatabase();
        CloseNoteDatabase(name);
        if (!dropped)
            return result;
    }
    // Opening makes the tables that are missing.
    if (!OpenNoteDatabase(FPath, name, LockWaitMs, &result.error))
        return result;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // A batch lost with the machine is made again at the next start: no
        // need to wait for the disk at each one.
        QSqlQuery(db).exec(QStringLiteral("pragma synchronous=NORMAL"));
        // Its write transactions do not wait for another program's lock inside
        // SQLite (see Write), and reading waits for nobody.
        QSqlQuery(db).exec(QStringLiteral("pragma busy_timeout = 5"));
        // The log is copied into the file between batches (Checkpoint), never
        // at a commit inside the write gate, and kept short so that the
        // editor's own commits never find a long log to copy either.
        QSqlQuery(db).exec(QStringLiteral("pragma wal_autocheckpoint = 0"));
        // A larger page cache and a lower merge fan-in of the trigram index
        // (8 segments of a level merged at a time, not 4) make the first build
        // about a quarter faster; searches then look through a few more segments.
        QSqlQuery(db).exec(QStringLiteral("pragma cache_size = -32768"));
        {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select v from NoteFts_config where k = 'automerge'")) && !(q.next() && q.value(0).toInt() == 8)) {
                q.finish();
                const std::lock_guard<QMutex> gate(NoteWriteGate());
                QSqlQuery(db).exec(QStringLiteral("insert into NoteFts(NoteFts, rank) values ('automerge', 8)"));
                QSqlQuery(db).exec(QStringLiteral("insert into NoteFts(NoteFts, rank) values ('crisismerge', 64)"));
            }
        }
        QElapsedTimer sinceCheckpoint;
        sinceCheckpoint.start();
        auto checkpoint = [&] {
            QSqlQuery(db).exec(QStringLiteral("pragma wal_checkpoint(PASSIVE)"));
            sinceCheckpoint.restart();
        };
        auto done = [&](bool ok) {
            result.ok = ok;
            return ok;
        };
        if (!HasNoteText(db)) {
            result.unavailable = true;
            result.error = QStringLiteral("记事索引表不存在");
        } else {
            Pass run(db, stop);
            QList<int> stale;
            if (run.FindStale(stale, result.error)) {
                QString tailError; // tails not made now are made at the next start
                run.FillTails(run.TextRows(), tailError);
                const int total = int(stale.size());
                if (progress)
                    progress(0, total);
                bool ok = true;
                for (qsizetype at = 0; ok && at < stale.size() && !stop; at += ReadBatch) {
                    QList<Item> items;
                    ok = run.Read(stale.mid(at, ReadBatch), items, result.error);
                    for (qsizetype i = 0; ok && i < items.size() && !stop;) {
                        i = run.Write(items, i, result.error);
                        ok = i >= 0;
                    }
                    if (sinceCheckpoint.elapsed() >= CheckpointMs)
                        checkpoint();
                    if (ok && !stop) {
                        result.indexed += int(items.size());
                        if (progress)
                            progress(int(std::min<qsizetype>(at + ReadBatch, total)), total);
                    }
                }
                checkpoint();
                done(ok);
            }
        }
    }
    CloseNoteDatabase(name);
    return result;
}

NoteIndexing::NoteIndexing(QString databasePath, QObject* parent) : QObject(parent), FPath(std::move(databasePath)) {}

NoteIndexing::~NoteIndexing()
{
    Stop();
}

void NoteIndexing::Start(bool rebuild)
{
    if (Running())
        return;
    if (FThread)
        FThread->wait();
    FStop = false;
    FThread.reset(QThread::create([this, rebuild] {
        NoteIndexer indexer(FPath);
        QElapsedTimer sinceReport;
        sinceReport.start();
        const NoteIndexer::Result r = indexer.Run(FStop, [&](int done, int total) {
            // A few reports a second are enough for a line of text.
            if (done == 0 || done == total || sinceReport.elapsed() >= 100) {
                sinceReport.restart();
                emit Progress(done, total);
            }
        }, rebuild);
        emit Finished(r.ok, r.error);
    }));
    FThread->start(QThread::LowPriority);
}

void NoteIndexing::Stop()
{
    FStop = true;
    if (FThread)
        FThread->wait();
}

bool NoteIndexing::Running() const
{
    return FThread && FThread->isRunning();
}

} // namespace notes
