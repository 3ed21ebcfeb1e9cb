// The search on a hundred years of notes: 36,500 days of about 2 KB of text
// each, in RTF as the editor writes it. First the search texts and their index
// are built as at the first start of the new program on an older database, in
// the background while the window's thread runs its event loop (its longest
// stall is measured, with a keystroke's save every 50 ms meanwhile); then
// searches of one, two, three and more Chinese characters and of a Latin word,
// each timed on its own (median and 99th percentile).
//
// The database is made once in DORVEL_BENCH_DIR (default: a temporary folder)
// and kept there as search-bench.mdb, with its index, for later runs; delete
// it to time the build of the index again.

#include "notes/commit_syncer.h"
#include "notes/note_database.h"
#include "notes/note_indexer.h"
#include "notes/note_search.h"
#include "notes/note_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int Days = 36500;
const QString Connection = QStringLiteral("search-bench");

// Characters by frequency: rank 0 is the most common.
QChar CharOfRank(int rank)
{
    return QChar(char16_t(0x4E00 + rank * 7));
}

// About 2 KB of UTF-8 text: some 650 Chinese characters drawn with the
// frequencies of a language (rank r about 1/(r+1)), in a few paragraphs, and
// a Latin word in one note of twenty.
QString NoteText(QRandomGenerator& rng, const std::vector<double>& cumulative, int i)
{
    QString t;
    for (int k = 0; k < 650; ++k) {
        const double u = rng.generateDouble() * cumulative.back();
        const int rank = int(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
        t += CharOfRank(rank);
        if (k % 40 == 39)
            t += QStringLiteral("，");
        if (k % 200 == 199)
            t += QLatin1Char('\n');
    }
    if (i % 20 == 0)
        t += QStringLiteral(" Meeting at 10:00");
    return t;
}

// The RTF our editor writes for a plain text: \uN with a fallback character.
QByteArray Rtf(const QString& text)
{
    QByteArray r = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0 SimSun;}}\\uc1\\pard\\f0\\fs24 ";
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            r += "\\par\n";
        else if (c.unicode() < 128)
            r += char(c.unicode());
        else
            r += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
    }
    return r + "\\par}";
}

QString DatabasePath()
{
    static const QString dir = [] {
        QString d = qEnvironmentVariable("DORVEL_BENCH_DIR");
        if (d.isEmpty())
            d = QDir::tempPath() + QStringLiteral("/dorvel-search-bench");
        QDir().mkpath(d);
        return d;
    }();
    return dir + QStringLiteral("/search-bench.mdb");
}

// The older build's database: UserCon only.
bool MakeDatabase()
{
    const QString path = DatabasePath();
    if (QFile::exists(path))
        return true;
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(tmp);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table UserCon (conIndex varchar(8), data blob)"));
        q.exec(QStringLiteral("begin"));
        QRandomGenerator rng(20261213);
        std::vector<double> cumulative;
        double sum = 0;
        for (int r = 0; r < 3000; ++r)
            cumulative.push_back(sum += 1.0 / (r + 1));
        q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)"));
        const QDate first(1926, 1, 1);
        for (int i = 0; i < Days; ++i) {
            q.addBindValue(NoteStore::DayKey(first.addDays(i)));
            q.addBindValue(Rtf(NoteText(rng, cumulative, i)));
            q.exec();
        }
        QSqlQuery(db).exec(QStringLiteral("commit"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return QFile::rename(tmp, path);
}

void Report(benchmark::State& state, std::vector<double>& ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["worst_ms"] = ms.back();
}

// The first start: the index built in the background while the window's
// thread turns its event loop and saves a note every 50 ms.
void BM_BuildIndexAtFirstStart(benchmark::State& state)
{
    if (!MakeDatabase()) {
        state.SkipWithError("could not make the database");
        return;
    }
    for (auto _ : state) {
        notes::NoteIndexing indexing(DatabasePath());
        QElapsedTimer total;
        total.start();
        QElapsedTimer tick;
        tick.start();
        double longestStall = 0;
        std::vector<double> saves;
        int failedSaves = 0, done = 0, all = 0;
        bool finished = false, ok = false;
        QObject::connect(&indexing, &notes::NoteIndexing::Progress, [&](int d, int t) {
            done = d;
            all = t;
        });
        QObject::connect(&indexing, &notes::NoteIndexing::Finished, [&](bool success, const QString& error) {
            finished = true;
            ok = success;
            if (!success)
                qWarning("%s", qPrintable(error));
        });
        notes::OpenNoteDatabase(DatabasePath(), Connection, 1000);
        NoteStore store(QSqlDatabase::database(Connection, false));
        // As the window's connection: its commits are synced off its thread.
        auto syncer = std::make_unique<notes::CommitSyncer>(QSqlDatabase::database(Connection, false), DatabasePath());
        const QByteArray note = Rtf(QStringLiteral("今天的记事，打字中"));
        QTimer typing;
        int keystroke = 0;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            if (!store.Save(QStringLiteral("20261213"), note + QByteArray::number(++keystroke), nullptr, 10))
                ++failedSaves;
            saves.push_back(double(t.nsecsElapsed()) / 1e6);
        });
        typing.start(50);
        // The window's thread: a timer due every 5 ms tells how late its turn came.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, double(tick.nsecsElapsed()) / 1e6 - 5);
            tick.restart();
        });
        QEventLoop loop;
        QObject::connect(&indexing, &notes::NoteIndexing::Finished, &loop, &QEventLoop::quit);
        ticker.start(5);
        tick.restart();
        indexing.Start();
        if (!finished)
            loop.exec();
        ticker.stop();
        typing.stop();
        state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
        state.counters["indexed"] = done;
        state.counters["total"] = all;
        state.counters["ok"] = ok ? 1 : 0;
        state.counters["longest_stall_ms"] = longestStall;
        state.counters["failed_saves"] = failedSaves;
        std::sort(saves.begin(), saves.end());
        if (!saves.empty())
            state.counters["save_p99_ms"] = saves[std::min(saves.size() - 1, saves.size() * 99 / 100)];
        syncer.reset();
        notes::CloseNoteDatabase(Connection);
    }
}

void BM_Search(benchmark::State& state, const QString& query, int limit)
{
    if (!MakeDatabase() || !notes::OpenNoteDatabase(DatabasePath(), Connection, 1000)) {
        state.SkipWithError("no database");
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(Connection, false);
        std::atomic<bool> stop{false};
        notes::NoteIndexer(DatabasePath()).Run(stop); // nothing to do once built
        std::vector<double> ms;
        qsizetype hits = 0;
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            const notes::SearchResult r = notes::SearchNotes(db, query, limit);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            hits = r.hits.size();
            if (!r.ok)
                state.SkipWithError(qPrintable(r.error));
        }
        state.counters["hits"] = double(hits);
        Report(state, ms);
    }
    notes::CloseNoteDatabase(Connection);
}

void BM_OnThisDay(benchmark::State& state)
{
    if (!MakeDatabase() || !notes::OpenNoteDatabase(DatabasePath(), Connection, 1000)) {
        state.SkipWithError("no database");
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(Connection, false);
        std::vector<double> ms;
        qsizetype hits = 0;
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            hits = notes::NotesOnThisDay(db, QDate(2025, 12, 13)).hits.size();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        state.counters["hits"] = double(hits);
        Report(state, ms);
    }
    notes::CloseNoteDatabase(Connection);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_BuildIndexAtFirstStart", BM_BuildIndexAtFirstStart)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    // The search window lists 500 days at most; the terminal tool all of them.
    const struct {
        const char* name;
        QString query;
    } queries[] = {
        {"one character, common", QString(CharOfRank(0))},
        {"one character, rare", QString(CharOfRank(2900))},
        {"one character, in no note", QStringLiteral("龘")},
        {"two characters", QString(CharOfRank(3)) + CharOfRank(5)},
        {"two characters, in no note", QStringLiteral("龘龘")},
        {"three characters", QString(CharOfRank(0)) + CharOfRank(1) + CharOfRank(2)},
        {"four characters, rare", QString(CharOfRank(10)) + CharOfRank(20) + CharOfRank(30) + CharOfRank(40)},
        {"Latin word", QStringLiteral("meeting")},
    };
    for (const auto& q : queries)
        for (const int limit : {500, -1})
            benchmark::RegisterBenchmark(
                (std::string("BM_Search/") + q.name + (limit < 0 ? "/all" : "/window")).c_str(),
                [query = q.query, limit](benchmark::State& s) { BM_Search(s, query, limit); })
                ->Iterations(limit < 0 ? 20 : 100)
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OnThisDay", BM_OnThisDay)->Iterations(50)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
