// A hundred years of notes (36,500 days of about 2 KB of text each): what a
// backup, an export to iCalendar and the import of that export cost, each
// timed once on a real database file.

#include "notes/note_backup.h"
#include "notes/note_database.h"
#include "notes/note_export.h"
#include "notes/note_import.h"
#include "notes/note_store.h"
#include "platform/rtf.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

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

} // namespace

BENCHMARK(BM_Backup)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportIcs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIcs)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
