// A hundred years of notes (36,500 days of about 2 KB of text each): what a
// backup, an export to iCalendar and the import of that export cost, each
// timed once on a real database file; the export once more beside an event
// loop, as the window runs it, with the loop's longest wait; and the thinning
// of a history of four versions a day.

#include "bench/bench_main.h"
#include "notes/note_backup.h"
#include "notes/note_database.h"
#include "notes/note_export.h"
#include "notes/note_history.h"
#include "notes/note_transfer.h"
#include "notes/note_import.h"
#include "notes/note_store.h"
#include "platform/rtf.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int Days = 36500;

// The database, made once for all the benchmarks of a run.
class Century {
public:
    static Century& Get()
    {
        static Century century;
        return century;
    }
    QString Path() const { return FDir.filePath(QStringLiteral("Data/UserData.mdb")); }
    QSqlDatabase Db() const { return QSqlDatabase::database(QStringLiteral("century"), false); }
    QString Scratch(const QString& name) const { return FDir.filePath(name); }

private:
    Century()
    {
        QDir().mkpath(FDir.filePath(QStringLiteral("Data")));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(Path());
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("create table UserCon (conIndex varchar(8) not null, data blob)"));
            q.exec(QStringLiteral("create index UserCon_conIndex on UserCon (conIndex)"));
            q.exec(QStringLiteral("begin"));
            q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)"));
            const QDate first(1925, 1, 1);
            for (int i = 0; i < Days; ++i) {
                QTextDocument doc;
                QTextCursor c(&doc);
                QTextCharFormat red;
                red.setForeground(QColor(200, 0, 0));
                // About 2 KB of UTF-8 text: Chinese with some Latin, a few paragraphs.
                for (int p = 0; p < 11; ++p) {
                    c.insertText(QStringLiteral("第%1天第%2段：今天去公园散步，买菜做饭，写代码。").arg(i).arg(p));
                    c.insertText(QStringLiteral("重要事项 "), red);
                    c.insertText(QStringLiteral("remember the meeting at 10:00, call home. ") +
                                 QString(20, QChar(u'记')));
                    c.insertBlock();
                }
                q.addBindValue(NoteStore::DayKey(first.addDays(i)));
                q.addBindValue(platform::WriteRtf(doc));
                q.exec();
            }
            q.exec(QStringLiteral("commit"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        notes::OpenNoteDatabase(Path(), QStringLiteral("century"), 5000);
    }
    QTemporaryDir FDir;
};

void BM_Backup(benchmark::State& state)
{
    Century& c = Century::Get();
    QDateTime when(QDate(2026, 1, 1), QTime(0, 0));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString path = notes::MakeBackup(c.Path(), when);
        if (path.isEmpty())
            state.SkipWithError("backup failed");
        bytes = QFileInfo(path).size();
        when = when.addDays(1);
    }
    state.SetLabel(std::to_string(Days) + " notes, " + std::to_string(bytes >> 20) + " MB");
}

void BM_ExportIcs(benchmark::State& state)
{
    Century& c = Century::Get();
    const QString out = c.Scratch(QStringLiteral("century.ics"));
    for (auto _ : state) {
        const notes::ExportResult r = notes::ExportNotes(c.Db(), notes::ExportFormat::Ics, {}, {}, out);
        if (!r.ok)
            state.SkipWithError("export failed");
    }
    state.SetLabel(std::to_string(QFileInfo(out).size() >> 20) + " MB of iCalendar");
}

void BM_ReadIcs(benchmark::State& state)
{
    Century& c = Century::Get();
    const QString in = c.Scratch(QStringLiteral("century.ics"));
    if (!QFileInfo::exists(in))
        notes::ExportNotes(c.Db(), notes::ExportFormat::Ics, {}, {}, in);
    for (auto _ : state) {
        const notes::IcsNotes r = notes::ReadIcsFile(in);
        if (!r.ok || r.notes.size() != Days)
            state.SkipWithError("read failed");
    }
}

void BM_ExportIcsBesideTheLoop(benchmark::State& state)
{
    Century& c = Century::Get();
    const QString out = c.Scratch(QStringLiteral("beside.ics"));
    qint64 longest = 0;
    for (auto _ : state) {
        notes::NoteTransfer transfer;
        QEventLoop loop;
        bool ok = false;
        transfer.OnExported = [&](const notes::ExportResult& r) {
            ok = r.ok;
            loop.quit();
        };
        // A tick every 5 ms, as the window's own timers and repaints: the
        // longest time between two is how long the loop had to wait.
        QElapsedTimer since;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, since.restart());
        });
        tick.start(5);
        since.start();
        transfer.StartExport(c.Path(), notes::ExportFormat::Ics, {}, {}, out);
        loop.exec();
        if (!ok)
            state.SkipWithError("export failed");
    }
    state.counters["longest_wait_ms"] = double(longest);
}

void BM_ThinHistory(benchmark::State& state)
{
    Century& c = Century::Get();
    const QDate today(2026, 12, 13);
    int dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Four versions for each of the days, kept on one date of the last
        // three years: of those older than 30 days one stays.
        QSqlQuery q(c.Db());
        q.exec(QStringLiteral("delete from NoteHistory"));
        q.exec(QStringLiteral("begin"));
        q.prepare(QStringLiteral("insert into NoteHistory (conIndex, keptAt, reason, data) values (?, ?, ?, ?)"));
        const QDate first(1925, 1, 1);
        for (int i = 0; i < Days; ++i) {
            for (int v = 0; v < 4; ++v) {
                const QDateTime kept(today.addDays(-((i * 7) % 1095)), QTime(8 + v, 0));
                q.addBindValue(NoteStore::DayKey(first.addDays(i)));
                q.addBindValue(kept.toUTC().toString(Qt::ISODateWithMs));
                q.addBindValue(notes::ReasonTyping());
                q.addBindValue(QByteArray(200, 'x'));
                q.exec();
            }
        }
        q.exec(QStringLiteral("commit"));
        state.ResumeTiming();
        const notes::ThinResult r = notes::ThinHistory(c.Db(), today);
        if (!r.ok)
            state.SkipWithError("thinning failed");
        dropped = r.dropped;
    }
    state.SetLabel(std::to_string(Days * 4) + " versions, " + std::to_string(dropped) + " dropped");
}

} // namespace

BENCHMARK(BM_Backup)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportIcs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIcs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportIcsBesideTheLoop)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThinHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
