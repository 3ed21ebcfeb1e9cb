// The window while it syncs with a local Radicale: the longest stall of its
// event loop during the first sync of many notes (goal: under 50 ms), with a
// keystroke stored every 200 ms meanwhile; and the program's memory idle with
// sync on (after a sync) against sync off (goal: within 5 MB). Run each memory
// case in a process of its own:
//   sync_window_bench --benchmark_filter='BM_IdleMemory/sync:0'
//   sync_window_bench --benchmark_filter='BM_IdleMemory/sync:1'
//   sync_window_bench --benchmark_filter='BM_SyncStall/notes:3650'
#include "bench/bench_main.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/sync_parts.h"
#include "notes/note_store.h"
#include "platform/program_dir.h"
#include "platform/rtf.h"
#include "sync/caldav.h"
#include "sync/sync_account.h"
#include "tests/platform/test_dialogs.h"
#include "tests/sync/radicale_server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QString User = QStringLiteral("alice");
const QString Password = QStringLiteral("secret");

// Kilobytes of a line of /proc/self/status or smaps_rollup ("VmRSS:", "Pss:").
double Kilobytes(const char* file, const QByteArray& key)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    return -1;
}

// A program directory with `notes` day notes, sync set up with a collection on
// the local Radicale (when given), started like the program.
struct SyncedProgram {
    QTemporaryDir dir;
    TestDialogs dialogs;
    std::unique_ptr<Program> program;
    bool ok = false;

    SyncedProgram(int notes, synctest::RadicaleServer* server)
    {
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        QDir(dir.path()).mkpath(QStringLiteral("source/DeskTopBG"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(dir.filePath(QStringLiteral("Data/UserData.mdb")));
            db.open();
            QSqlQuery(db).exec(QStringLiteral("create table UserCon (conIndex varchar(8) not null, data blob)"));
            NoteStore store(db);
            QTextDocument doc;
            const QDate first(2015, 1, 1);
            for (int i = 0; i < notes; ++i) {
                doc.setPlainText(QStringLiteral("第%1天的记事：买菜、做饭、写代码。\n第二行。").arg(i + 1));
                store.Save(NoteStore::DayKey(first.addDays(i)), platform::WriteRtf(doc));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        QFile size(dir.filePath(QStringLiteral("Data/FormSize.ini")));
        if (size.open(QIODevice::WriteOnly))
            size.write("1\r\n750\r\n500\r\n0\r\n0\r\n");
        platform::SetProgramDirOverride(dir.path());
        TMainFrm::UseWebPanel = false;
        TMainFrm::IndexNotesAtStart = false;

        SyncParts parts = SyncParts::Default();
        auto secrets = std::make_shared<notesync::MemorySecretStore>();
        if (server) {
            QUrl collection;
            const notesync::Credentials credentials{User, Password};
            if (!notesync::CreateJournalCollection(server->UserUrl(User), QStringLiteral("Dorvel记事"), credentials, {},
                                                   &collection)
                     .Ok())
                return;
            notesync::SyncAccount account;
            account.serverUrl = server->BaseUrl();
            account.user = User;
            account.collectionUrl = collection;
            notesync::SaveSyncAccount(dir.path(), account);
            secrets->Write(notesync::SecretKey(User, collection.toString()), Password);
        }
        parts.desktopSecrets = [secrets] {
            struct Shared : notesync::SecretStore {
                std::shared_ptr<notesync::MemorySecretStore> s;
                Status Read(const QString& k, QString& v, QString* e) override { return s->Read(k, v, e); }
                Status Write(const QString& k, const QString& v, QString* e) override { return s->Write(k, v, e); }
                Status Remove(const QString& k, QString* e) override { return s->Remove(k, e); }
            };
            auto store = std::make_unique<Shared>();
            store->s = secrets;
            return store;
        };
        ProgramSyncParts() = parts;
        program = std::make_unique<Program>();
        ok = program->StartUp();
        if (ok)
            program->ShowMainWindow();
    }
    ~SyncedProgram()
    {
        program.reset();
        ProgramSyncParts() = SyncParts::Default();
        platform::SetProgramDirOverride({});
    }

    // Runs the event loop until the sync started at show has ended.
    bool WaitForSync(int timeoutMs)
    {
        // The event loop sleeps until there is something to do, as the
        // program's does (a loop of processEvents would keep a core busy and
        // take it from the sync); the state is looked at every 20 ms.
        QEventLoop loop;
        QTimer look;
        QElapsedTimer t;
        t.start();
        bool ok = false;
        QObject::connect(&look, &QTimer::timeout, [&] {
            const notesync::SyncState& s = MainFrm->FSyncRunner->State();
            if (!s.running && (s.lastSuccess.isValid() || !s.lastError.isEmpty())) {
                ok = s.lastError.isEmpty();
                loop.quit();
            } else if (t.elapsed() >= timeoutMs) {
                loop.quit();
            }
        });
        look.start(20);
        loop.exec();
        return ok;
    }
};

void BM_SyncStall(benchmark::State& state)
{
    const int notes = int(state.range(0));
    for (auto _ : state) {
        synctest::RadicaleServer server({{User, Password}});
        if (!server.Start()) {
            state.SkipWithError(qPrintable(server.Error()));
            return;
        }
        SyncedProgram p(notes, &server);
        if (!p.ok) {
            state.SkipWithError("the program did not start");
            return;
        }
        // The gaps between turns of the event loop, with a keystroke stored every 200 ms.
        qint64 worstGapNs = 0, last = 0;
        int keys = 0;
        QElapsedTimer clock, sync;
        clock.start();
        sync.start();
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstGapNs = std::max(worstGapNs, now - last);
            last = now;
        });
        QTimer typist;
        typist.setInterval(200);
        QObject::connect(&typist, &QTimer::timeout, [&] {
            MainFrm->rdtAbc->insertPlainText(QStringLiteral("字"));
            ++keys;
        });
        last = clock.nsecsElapsed();
        beat.start();
        typist.start();
        const bool done = p.WaitForSync(30 * 60 * 1000);
        beat.stop();
        typist.stop();
        const notesync::SyncReport& report = MainFrm->FSyncRunner->LastReport();
        state.SetIterationTime(double(sync.nsecsElapsed()) / 1e9);
        state.counters["worst_stall_ms"] = double(worstGapNs) / 1e6;
        state.counters["uploaded"] = report.uploaded;
        state.counters["keystrokes"] = keys;
        state.counters["ok"] = done ? 1 : 0;
        if (!done)
            state.SkipWithError(qPrintable(MainFrm->FSyncRunner->State().Describe()));
    }
}

void BM_IdleMemory(benchmark::State& state)
{
    const bool syncOn = state.range(0) != 0;
    for (auto _ : state) {
        std::unique_ptr<synctest::RadicaleServer> server;
        if (syncOn) {
            server = std::make_unique<synctest::RadicaleServer>(synctest::RadicaleServer::Users{{User, Password}});
            if (!server->Start()) {
                state.SkipWithError(qPrintable(server->Error()));
                return;
            }
        }
        SyncedProgram p(365, server.get());
        if (!p.ok || (syncOn && !p.WaitForSync(10 * 60 * 1000))) {
            state.SkipWithError("the program did not start or sync");
            return;
        }
        // Idle: a few seconds of the event loop with nothing to do.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        state.counters["rss_mb"] = Kilobytes("/proc/self/status", "VmRSS:") / 1024;
        state.counters["pss_mb"] = Kilobytes("/proc/self/smaps_rollup", "Pss:") / 1024;
        state.counters["threads"] = Kilobytes("/proc/self/status", "Threads:");
    }
}

} // namespace

BENCHMARK(BM_SyncStall)->ArgName("notes")->Arg(365)->Arg(3650)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleMemory)->ArgName("sync")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
