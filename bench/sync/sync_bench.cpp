// The sync against a local Radicale: the first sync of DORVEL_BENCH_NOTES day
// notes (3,650 unless set: ten years) from one program directory, a sync with
// nothing changed, and a sync of one changed note. The requests each made are
// in the counters.

#include "bench/bench_main.h"
#include "tests/notes/keep_fixture.h"
#include "tests/sync/hooked_journal.h"
#include "tests/sync/radicale_server.h"

#include "sync/caldav.h"
#include "sync/sync_engine.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace notesync;

// This user creates the collection and is also the one the sync runs as.
const Credentials Alice{QStringLiteral("alice"), QStringLiteral("secret")};

// An unset or non-numeric variable gives 0, which selects 3650 notes.
int NoteCount()
{
    const int n = qEnvironmentVariableIntValue("DORVEL_BENCH_NOTES");
    return n > 0 ? n : 3650;
}

// Index i is the day 2015-01-01 plus i days. With 3650 notes the middle index, 1825, is
// 2019-12-31.
QString DayKey(int i)
{
    return NoteStore::DayKey(QDate(2015, 1, 1).addDays(i));
}

// One server, one collection and one program directory, synced once.
class Synced {
public:
    // The constructor runs the first sync, so it happens only once per process, on the first
    // benchmark that calls Get.
    static Synced& Get()
    {
        static Synced s;
        return s;
    }
    bool ok = false;
    double firstSeconds = 0;
    int firstRequests = 0;
    NotesFixture notes{QStringLiteral("bench")};
    std::unique_ptr<RemoteJournal> remote;

private:
    Synced()
    {
        // notes is a member, so it is already constructed here; a failed fixture leaves ok false
        // and every benchmark skips.
        if (!notes.ok || !server.Start())
            return;
        QUrl url;
        if (!CreateJournalCollection(server.UserUrl(QStringLiteral("alice")), QStringLiteral("bench"), Alice, {}, &url).Ok())
            return;
        remote = OpenCollection(url, Alice, {});
        NoteStore store = notes.store();
        // Every note is saved locally before the sync, so the first sync has NoteCount() notes to
        // upload.
        for (int i = 0; i < NoteCount(); ++i)
            if (!store.Save(DayKey(i), Note(QStringLiteral("第%1天 ").arg(i) + QString(60, QChar(u'记')))))
                return;
        // counted.requests is read after the sync as the number of requests sent through this
        // wrapper.
        synctest::HookedJournal counted(*remote);
        QElapsedTimer t;
        t.start();
        // Only RunSync is timed; filling the store is not.
        const SyncReport r = RunSync(notes.db(), counted, {});
        firstSeconds = double(t.nsecsElapsed()) / 1e9;
        firstRequests = counted.requests;
        // The sync must finish as Done and upload exactly one note per day saved.
        ok = r.outcome == SyncReport::Outcome::Done && r.uploaded == NoteCount();
    }
    synctest::RadicaleServer server;
};

void BM_FirstSync(benchmark::State& state)
{
    Synced& s = Synced::Get();
    if (!s.ok) {
        state.SkipWithError("the first sync failed");
        return;
    }
    // Under manual timing, the single iteration reports the stored first-sync time instead of
    // running it again.
    for (auto _ : state)
        state.SetIterationTime(s.firstSeconds);
    state.counters["notes"] = NoteCount();
    state.counters["requests"] = s.firstRequests;
}
BENCHMARK(BM_FirstSync)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_NothingChanged(benchmark::State& state)
{
    Synced& s = Synced::Get();
    if (!s.ok) {
        state.SkipWithError("the first sync failed");
        return;
    }
    int requests = 0;
    for (auto _ : state) {
        // A fresh wrapper in each iteration counts that sync alone; the counter keeps the last
        // iteration's count.
        synctest::HookedJournal counted(*s.remote);
        const SyncReport r = RunSync(s.notes.db(), counted, {});
        if (r.outcome != SyncReport::Outcome::Done || r.uploaded + r.downloaded != 0) {
            state.SkipWithError("the sync did something");
            break;
        }
        requests = counted.requests;
    }
    state.counters["requests"] = requests;
}
BENCHMARK(BM_NothingChanged)->Unit(benchmark::kMillisecond);

void BM_OneChanged(benchmark::State& state)
{
    Synced& s = Synced::Get();
    if (!s.ok) {
        state.SkipWithError("the first sync failed");
        return;
    }
    int requests = 0;
    // Because n is static, the text differs in each run, so the save is always a real change with
    // one note to upload.
    static int n = 0; // a new text in every run of the benchmark
    for (auto _ : state) {
        // The save is paused so that only the sync is timed.
        state.PauseTiming();
        QString error;
        if (!s.notes.store().Save(DayKey(NoteCount() / 2), Note(QStringLiteral("改过 %1").arg(++n)), &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.ResumeTiming();
        synctest::HookedJournal counted(*s.remote);
        const SyncReport r = RunSync(s.notes.db(), counted, {});
        // Exactly one upload is required, because only the middle day changed.
        if (r.outcome != SyncReport::Outcome::Done || r.uploaded != 1) {
            state.SkipWithError(qPrintable(QStringLiteral("the change did not go up: %1").arg(r.error)));
            break;
        }
        requests = counted.requests;
    }
    state.counters["requests"] = requests;
}
BENCHMARK(BM_OneChanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
