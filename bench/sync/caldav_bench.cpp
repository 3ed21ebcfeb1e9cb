// The CalDAV client against a local Radicale holding a few hundred day
// journals (DORVEL_BENCH_NOTES, 300 unless set): PUTs one after another over
// one client, a full listing, an incremental one with nothing changed, and a
// calendar-multiget of a hundred bodies.

#include "bench/bench_main.h"
#include "tests/sync/radicale_server.h"

#include "sync/caldav.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace notesync;

// One user both creates every collection in this file and opens it, so "bench" and "puts" both sit
// under the user URL for "alice".
const Credentials Alice{QStringLiteral("alice"), QStringLiteral("secret")};

// Builds one VJOURNAL calendar with CRLF line ends from the date and a version number. For
// 2020-01-01 the key is 20200101, so the UID is note-20200101@dorvel-calendar and DTSTART is
// 20200101. The DESCRIPTION is 200 copies of one character, so every body has the same size. The
// result is encoded as UTF-8.
QByteArray Journal(const QDate& day, int version)
{
    const QString key = day.toString(QStringLiteral("yyyyMMdd"));
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VJOURNAL\r\nUID:note-" + key
            + "@dorvel-calendar\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:" + key + "\r\nSUMMARY:第"
            + QString::number(version) + "版 " + key + "\r\nDESCRIPTION:" + QString(200, QChar(u'记'))
            + "\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n")
        .toUtf8();
}

// One server and one filled collection for all the benchmarks.
class Filled {
public:
    // The function-local static is built by whichever benchmark runs first. It is built only once
    // and lives until the process exits, so every benchmark shares the server and the filled
    // collection.
    static Filled& Get()
    {
        static Filled f;
        return f;
    }
    // This is set only after the collection exists and every PUT has succeeded. If any step fails,
    // it stays false and each benchmark skips with "no server".
    bool ok = false;
    int notes = 0;
    std::unique_ptr<RemoteJournal> remote;
    // The hrefs are in date order, starting at 2020-01-01. BM_Multiget100 takes the first hundred
    // of them.
    QStringList hrefs;
    QUrl home;

private:
    Filled()
    {
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so both
        // cases fall back to 300.
        notes = qEnvironmentVariableIntValue("DORVEL_BENCH_NOTES");
        if (notes <= 0)
            notes = 300;
        if (!server.Start())
            return;
        home = server.UserUrl(QStringLiteral("alice"));
        QUrl url;
        if (!CreateJournalCollection(home, QStringLiteral("bench"), Alice, {}, &url).Ok())
            return;
        remote = OpenCollection(url, Alice, {});
        const QDate first(2020, 1, 1);
        // Note i is for 2020-01-01 plus i days. With 300 notes (2020 is a leap year), the last
        // note is 2020-10-26 and is stored as 20201026.ics.
        for (int i = 0; i < notes; ++i) {
            const QDate day = first.addDays(i);
            hrefs << remote->HrefFor(day.toString(QStringLiteral("yyyyMMdd.ics")));
            if (!remote->Put(hrefs.last(), Journal(day, 1), {}).Ok())
                return;
        }
        ok = true;
    }
    synctest::RadicaleServer server;
};

void BM_PutNew(benchmark::State& state)
{
    Filled& f = Filled::Get();
    if (!f.ok)
        return state.SkipWithError("no server");
    QUrl url;
    // Using a separate collection keeps the new PUTs out of "bench", whose listing BM_FullListing
    // requires to hold exactly notes entries.
    CreateJournalCollection(f.home, QStringLiteral("puts"), Alice, {}, &url);
    const auto remote = OpenCollection(url, Alice, {});
    // The days start in 2000, before the filled range. Each iteration moves on one day, so every
    // PUT creates a new resource instead of replacing one.
    QDate day(2000, 1, 1);
    for (auto _ : state) {
        if (!remote->Put(remote->HrefFor(day.toString(QStringLiteral("yyyyMMdd.ics"))), Journal(day, 1), {}).Ok())
            state.SkipWithError("PUT failed");
        day = day.addDays(1);
    }
    // kIsRate divides the iteration count by the elapsed time, so the counter reads as PUTs per
    // second.
    state.counters["puts/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullListing(benchmark::State& state)
{
    Filled& f = Filled::Get();
    if (!f.ok)
        return state.SkipWithError("no server");
    for (auto _ : state) {
        RemoteListing listing;
        if (!f.remote->List({}, listing).Ok() || listing.entries.size() != f.notes)
            state.SkipWithError("listing failed");
    }
    state.counters["notes"] = f.notes;
}

void BM_NothingChanged(benchmark::State& state)
{
    Filled& f = Filled::Get();
    if (!f.ok)
        return state.SkipWithError("no server");
    RemoteListing full;
    // The untimed full listing supplies the sync token. Each timed List passes that token and
    // expects no entries, because nothing changes the collection after setup.
    f.remote->List({}, full);
    for (auto _ : state) {
        RemoteListing listing;
        if (!f.remote->List(full.syncToken, listing).Ok() || !listing.entries.isEmpty())
            state.SkipWithError("listing failed");
    }
}

void BM_Multiget100(benchmark::State& state)
{
    Filled& f = Filled::Get();
    if (!f.ok)
        return state.SkipWithError("no server");
    // If fewer than 100 notes were set up, mid returns all of them, and the size check compares
    // against that count.
    const QStringList hundred = f.hrefs.mid(0, 100);
    for (auto _ : state) {
        QList<RemoteResource> got;
        if (!f.remote->Fetch(hundred, got).Ok() || got.size() != hundred.size())
            state.SkipWithError("multiget failed");
    }
}

} // namespace

// The iteration counts are fixed, and real time is measured because most of the time is spent
// waiting on the server.
BENCHMARK(BM_PutNew)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullListing)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NothingChanged)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Multiget100)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
