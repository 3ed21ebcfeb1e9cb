#include "sync/sync_engine.h"

#include "notes/note_export.h"
#include "notes/note_history.h"
#include "notes/note_journal.h"
#include "notes/note_search_text.h"
#include "notes/note_store.h"
#include "platform/clock.h"
#include "platform/rtf.h"
#include "sync/journal_mapping.h"
#include "sync/sync_decision.h"
#include "sync/sync_state.h"

#include <QMap>
#include <QSet>
#include <QHash>

#include <algorithm>

// How one sync runs:
//  1. List the collection: the changes since the stored sync token, or every
//     resource with its ETag (no token, or the server refused it).
//  2. Fetch what is new or has another ETag than last synced, and read it:
//     our own day resources (our UID) and other clients' journal entries.
//  3. Read every note here and decide each day (sync_decision.h).
//  4. Stop before any action when it would empty or delete most notes, or
//     when the server suddenly lists nothing, unless the user confirms.
//  5. Run the days one by one. A note here is written together with its state
//     row in one transaction, and only while it is still what was read (the
//     user may type in that day meanwhile: then the day waits for the next
//     sync). A 412 on a write means the server changed meanwhile: the day is
//     fetched again and decided again. A 409 (the day's UID is taken) means
//     the day's resource is elsewhere: it is found by its UID (see Locate).
//  6. Store the new token only when every day of its listing is done.
//
// Other clients' entries (another UID, as a phone app writes them) are folded
// into the day's note, the day is pushed, and then the entry is deleted with
// If-Match. Folding skips a text the note already holds, so an interrupted
// sync that runs again doubles nothing. Other journals found inside one of our
// own day resources are folded into that day the same way; the day's push
// (If-Match) writes the resource back with our journal alone.

namespace notesync {

namespace {

constexpr int FetchBatch = 50;
constexpr int Attempts = 3;

struct ForeignEntry {
    QString href;
    QByteArray etag;
    QMap<QString, QByteArray> notes; // day -> its text
    int daysLeft = 0;                // days not yet folded in; deleted at 0
    bool keep = false;               // inside our own resource: rewritten by the day's push, not deleted
};

struct OwnEntry {
    QString href;
    QByteArray etag;
    QByteArray note;
};

// Whether the text holds the other as whole lines, in order.
bool HoldsLines(const QString& text, const QString& part)
{
    const QStringList lines = notes::ComparableText(text).split(QLatin1Char('\n'));
    const QStringList wanted = notes::ComparableText(part).split(QLatin1Char('\n'));
    if (wanted.isEmpty() || (wanted.size() == 1 && wanted.front().isEmpty()))
        return true;
    for (qsizetype i = 0; i + wanted.size() <= lines.size(); ++i) {
        bool all = true;
        for (qsizetype k = 0; k < wanted.size() && all; ++k)
            all = lines[i + k] == wanted[k];
        if (all)
            return true;
    }
    return false;
}

LocalDay LocalOf(const QByteArray& data)
{
    LocalDay l;
    l.has = platform::NoteHasText(data);
    if (l.has) {
        l.dataHash = notes::NoteDataHash(data);
        l.textHash = NoteTextHash(data);
    }
    return l;
}

class Engine {
public:
    Engine(const QSqlDatabase& db, RemoteJournal& remote, const SyncOptions& options)
        : FDb(db), FRemote(remote), FOptions(options), FState(db), FStore(db), FHistory(db)
    {
    }

    SyncReport Run();

private:
    bool Cancelled() const { return FOptions.cancel && FOptions.cancel->load(); }
    SyncReport& Fail(const RemoteResult& r);
    SyncReport& FailLocal(const QString& error);

    bool FetchAndRead(const QStringList& hrefs);
    void Classify(const QString& href, const QByteArray& etag, const QByteArray& ics);
    RemoteDay RemoteOf(const QString& day) const;
    QString OwnHref(const QString& day) const;

    // One day; false when the sync must stop (FReport says why).
    bool RunDay(const QString& day);
    enum class Step { Done, Again, Skip, Stop };
    Step RunDayOnce(const QString& day);
    Step Refetch(const QString& day);
    Step SaveLocal(const QString& day, const QByteArray& expected, const QByteArray& data, const SyncedDay& state,
                   const std::function<bool()>& alongside = {});
    Step Push(const QString& day, const QByteArray& note, const QByteArray& ifMatch);
    Step Locate(const QString& day, const RemoteResult& refused);
    // Writes the day's state row on its own (no note changes with it).
    bool PutState(const QString& day, const SyncedDay& state);
    Step Check(const RemoteResult& r);

    QSqlDatabase FDb;
    RemoteJournal& FRemote;
    const SyncOptions& FOptions;
    SyncStateTable FState;
    NoteStore FStore;
    notes::NoteHistory FHistory;
    SyncReport FReport;

    QMap<QString, SyncedDay> FLast;         // day -> as last synced
    QHash<QString, QString> FDayOfHref;     // our hrefs last synced -> day
    QMap<QString, QByteArray> FEtags;       // every resource on the server now -> ETag
    QMap<QString, OwnEntry> FOwn;           // day -> our resource, as fetched now
    QList<ForeignEntry> FForeign;           // other clients' entries
    QMap<QString, QList<int>> FForeignOfDay; // day -> indexes into FForeign
    bool FAllDone = true;                   // no day left for the next sync
    RemoteResult FUnsettled;                // a write refused for good: the sync ends Failed with it
};

SyncReport& Engine::Fail(const RemoteResult& r)
{
    FReport.outcome = r.status == RemoteStatus::Cancelled ? SyncReport::Outcome::Cancelled : SyncReport::Outcome::Failed;
    FReport.failure = r.status;
    FReport.error = r.message.isEmpty() ? DescribeStatus(r.status) : r.message;
    return FReport;
}

SyncReport& Engine::FailLocal(const QString& error)
{
    FReport.outcome = SyncReport::Outcome::Failed;
    FReport.error = QStringLiteral("记事数据库出错：%1").arg(error);
    return FReport;
}

void Engine::Classify(const QString& href, const QByteArray& etag, const QByteArray& ics)
{
    const ParsedResource parsed = ParseJournalResource(ics);
    if (!parsed.ok)
        return; // not a journal of a day (an event, a task, damaged): left alone
    if (parsed.own) {
        const auto fold = [&](const QString& at, const QByteArray& itsEtag, const QByteArray& text, bool keep) {
            FForeignOfDay[parsed.day].append(int(FForeign.size()));
            FForeign.append(ForeignEntry{at, itsEtag, {{parsed.day, text}}, 1, keep});
        };
        // Other journals inside our resource (an odd client, a hand edit) are
        // folded into the day like another client's entry; the day's push
        // then writes the resource back with our journal alone.
        if (!parsed.others.isEmpty())
            fold(href, etag, parsed.others, true);
        // Two of our resources for one day: the one last synced, or the one
        // at the day's own file name, is ours; the other is folded in.
        const auto it = FOwn.constFind(parsed.day);
        const bool preferred = href == OwnHref(parsed.day);
        if (it == FOwn.cend() || (preferred && it->href != href)) {
            if (it != FOwn.cend())
                fold(it->href, it->etag, it->note, false);
            FOwn.insert(parsed.day, OwnEntry{href, etag, parsed.note});
            return;
        }
        fold(href, etag, parsed.note, false);
        return;
    }
    ForeignEntry entry{href, etag, parsed.foreign, int(parsed.foreign.size()), false};
    const int index = int(FForeign.size());
    for (auto it = parsed.foreign.cbegin(); it != parsed.foreign.cend(); ++it)
        FForeignOfDay[it.key()].append(index);
    FForeign.append(entry);
}

bool Engine::FetchAndRead(const QStringList& hrefs)
{
    for (qsizetype i = 0; i < hrefs.size(); i += FetchBatch) {
        if (Cancelled()) {
            Fail({RemoteStatus::Cancelled, 0, {}, {}});
            return false;
        }
        const QStringList batch = hrefs.mid(i, FetchBatch);
        QList<RemoteResource> got;
        const RemoteResult r = FRemote.Fetch(batch, got);
        if (!r.Ok()) {
            Fail(r);
            return false;
        }
        QSet<QString> seen;
        for (const RemoteResource& res : got) {
            seen.insert(res.href);
            const QByteArray etag = res.etag.isEmpty() ? FEtags.value(res.href) : res.etag;
            FEtags.insert(res.href, etag);
            Classify(res.href, etag, res.ics);
        }
        // Gone between the listing and the fetch.
        for (const QString& href : batch)
            if (!seen.contains(href))
                FEtags.remove(href);
    }
    return true;
}

QString Engine::OwnHref(const QString& day) const
{
    // Where our resource of the day is now, else where it was last synced,
    // else the day's own file name.
    const auto own = FOwn.constFind(day);
    if (own != FOwn.cend())
        return own->href;
    const auto it = FLast.constFind(day);
    if (it != FLast.cend() && !it->href.isEmpty())
        return it->href;
    return FRemote.HrefFor(JournalFileName(day));
}

RemoteDay Engine::RemoteOf(const QString& day) const
{
    RemoteDay r;
    const auto own = FOwn.constFind(day);
    if (own != FOwn.cend()) {
        r.exists = true;
        r.etag = own->etag;
        r.has = platform::NoteHasText(own->note);
        if (r.has) {
            r.dataHash = notes::NoteDataHash(own->note);
            r.textHash = NoteTextHash(own->note);
        }
    } else {
        const auto last = FLast.constFind(day);
        if (last != FLast.cend() && FEtags.contains(last->href) && FEtags.value(last->href) == last->etag) {
            // Not fetched: as last synced.
            r.exists = true;
            r.has = true;
            r.etag = last->etag;
            r.dataHash = last->dataHash;
            r.textHash = last->textHash;
        }
    }
    for (const int i : FForeignOfDay.value(day))
        if (FForeign[i].notes.contains(day))
            ++r.foreign;
    return r;
}

Engine::Step Engine::Check(const RemoteResult& r)
{
    if (r.Ok())
        return Step::Done;
    if (r.status == RemoteStatus::PreconditionFailed || r.status == RemoteStatus::NotFound
        || r.status == RemoteStatus::UidConflict)
        return Step::Again;
    Fail(r);
    return Step::Stop;
}

Engine::Step Engine::SaveLocal(const QString& day, const QByteArray& expected, const QByteArray& data,
                               const SyncedDay& state, const std::function<bool()>& alongside)
{
    QString error;
    const auto outcome = FStore.SaveIfStill(day, expected, data, [&] {
        return FState.Put(day, state, &error) && (!alongside || alongside());
    }, &error);
    switch (outcome) {
    case NoteStore::SaveOutcome::Saved:
        // The days run in order, each once (or again at once after a 412).
        if (FReport.changedDays.isEmpty() || FReport.changedDays.back() != day)
            FReport.changedDays.append(day);
        if (state.known)
            FLast.insert(day, state);
        else
            FLast.remove(day);
        return Step::Done;
    case NoteStore::SaveOutcome::Stale:
        // Typed into meanwhile: the next sync takes the day up again.
        FAllDone = false;
        return Step::Skip;
    case NoteStore::SaveOutcome::Failed:
        break;
    }
    FailLocal(error);
    return Step::Stop;
}

bool Engine::PutState(const QString& day, const SyncedDay& state)
{
    QString error;
    if (!FState.Put(day, state, &error)) {
        FailLocal(error);
        return false;
    }
    if (state.known)
        FLast.insert(day, state);
    else
        FLast.remove(day);
    return true;
}

Engine::Step Engine::Push(const QString& day, const QByteArray& note, const QByteArray& ifMatch)
{
    if (Cancelled()) {
        Fail({RemoteStatus::Cancelled, 0, {}, {}});
        return Step::Stop;
    }
    const QString href = OwnHref(day);
    const RemoteResult r = FRemote.Put(href, JournalResource(day, note), ifMatch);
    const Step step = Check(r);
    if (step == Step::Again)
        return r.status == RemoteStatus::UidConflict ? Locate(day, r) : Refetch(day);
    if (step != Step::Done)
        return step;
    SyncedDay state;
    state.known = true;
    state.href = href;
    state.etag = r.etag;
    state.dataHash = notes::NoteDataHash(note);
    state.textHash = NoteTextHash(note);
    if (!PutState(day, state))
        return Step::Stop;
    FEtags.insert(href, r.etag);
    OwnEntry own{href, r.etag, note};
    FOwn.insert(day, own);
    ++FReport.uploaded;
    return Step::Done;
}

Engine::Step Engine::Locate(const QString& day, const RemoteResult& refused)
{
    // The server holds the day's UID in a resource we did not take for the
    // day's: another file name, left by an earlier program directory or copied
    // by a client, and unchanged since our token (or holding no text when we
    // last saw it). Servers need not say where the UID is, so a calendar-query
    // on the UID finds it; read back, the one holding our journal of the day
    // becomes the day's resource (its href and ETag), and the day is decided
    // again against it like any change on the server, written with If-Match.
    if (Cancelled()) {
        Fail({RemoteStatus::Cancelled, 0, {}, {}});
        return Step::Stop;
    }
    QStringList hrefs;
    const RemoteResult found = FRemote.FindUid(notes::JournalUid(day), hrefs);
    const bool queryRefused = found.status == RemoteStatus::Forbidden || found.status == RemoteStatus::BadResponse;
    if (!found.Ok() && !queryRefused) {
        Fail(found);
        return Step::Stop;
    }
    FOwn.remove(day);
    for (const ForeignEntry& entry : FForeign)
        hrefs.removeAll(entry.href); // read already, and not ours
    if (!FetchAndRead(hrefs))
        return Step::Stop;
    if (FOwn.contains(day))
        return Step::Again;
    // Nothing of ours holds it (the server's UIDs do not match ours, or it
    // cannot search them): the day waits, the other days go on, and the sync
    // says why instead of reporting success.
    FAllDone = false;
    FUnsettled = refused;
    FUnsettled.message = QStringLiteral("服务器上已有同一天的另一条记事（%1），这一天暂未同步").arg(day);
    return Step::Skip;
}

Engine::Step Engine::Refetch(const QString& day)
{
    // The server changed under us: read the day's resource again.
    const QString href = OwnHref(day);
    FOwn.remove(day);
    QList<int> keep;
    for (const int i : FForeignOfDay.value(day))
        if (FForeign[i].href != href)
            keep.append(i);
    FForeignOfDay.insert(day, keep);
    FEtags.remove(href);
    return FetchAndRead({href}) ? Step::Again : Step::Stop;
}

Engine::Step Engine::RunDayOnce(const QString& day)
{
    const NoteStore::LoadResult loaded = FStore.Load(day);
    if (!loaded.ok) {
        FailLocal(loaded.error);
        return Step::Stop;
    }
    QByteArray current = loaded.found ? loaded.data : QByteArray();
    const SyncedDay last = FLast.value(day);
    RemoteDay remote = RemoteOf(day);
    const OwnEntry own = FOwn.value(day);

    // A foreign entry sitting at our own file name is replaced by our resource.
    QByteArray occupied;
    const QString href = OwnHref(day);
    for (const int i : FForeignOfDay.value(day))
        if (FForeign[i].href == href && !remote.exists)
            occupied = FForeign[i].etag;
    const QByteArray ifMatch = remote.exists ? remote.etag : occupied;

    // Other journals inside our own resource: their text lives nowhere else.
    bool othersInside = false;
    for (const int i : FForeignOfDay.value(day))
        othersInside = othersInside || (FForeign[i].keep && FForeign[i].href == own.href);

    const SyncDecision first = Decide(last, LocalOf(current), remote);
    const bool remoteToLocal = first.action != SyncAction::Upload && first.action != SyncAction::Update
                               && first.action != SyncAction::Conflict
                               && !(othersInside && first.action == SyncAction::DeleteRemote);

    // The server's side of the day first, when that is all there is to do.
    SyncDecision decision = first;
    if (remoteToLocal || !first.mergeForeign) {
        switch (first.action) {
        case SyncAction::Nothing: break;
        case SyncAction::Record: {
            SyncedDay state{true, own.href.isEmpty() ? href : own.href, remote.etag, notes::NoteDataHash(current),
                            NoteTextHash(current)};
            if (!PutState(day, state))
                return Step::Stop;
            break;
        }
        case SyncAction::Download: {
            SyncedDay state{true, own.href, own.etag, remote.dataHash, remote.textHash};
            const Step s = SaveLocal(day, current, own.note, state, [&] {
                return FHistory.Keep(day, current, notes::ReasonSync());
            });
            if (s != Step::Done)
                return s;
            ++FReport.downloaded;
            current = own.note;
            break;
        }
        case SyncAction::EmptyLocal: {
            const Step s = SaveLocal(day, current, {}, SyncedDay{}, [&] {
                return FHistory.Keep(day, current, notes::ReasonSync());
            });
            if (s != Step::Done)
                return s;
            ++FReport.emptied;
            current.clear();
            break;
        }
        case SyncAction::DeleteRemote: {
            if (Cancelled()) {
                Fail({RemoteStatus::Cancelled, 0, {}, {}});
                return Step::Stop;
            }
            const RemoteResult r = FRemote.Remove(last.href, remote.etag);
            if (!r.Ok() && r.status != RemoteStatus::NotFound) {
                const Step s = Check(r);
                return s == Step::Again ? Refetch(day) : s;
            }
            if (!PutState(day, SyncedDay{}))
                return Step::Stop;
            FOwn.remove(day);
            FEtags.remove(last.href);
            ++FReport.deleted;
            break;
        }
        case SyncAction::Forget:
            if (!PutState(day, SyncedDay{}))
                return Step::Stop;
            break;
        case SyncAction::Upload:
        case SyncAction::Update: {
            const Step s = Push(day, current, ifMatch);
            if (s != Step::Done)
                return s;
            break;
        }
        case SyncAction::Conflict: break; // below
        }
        if (first.action != SyncAction::Conflict && !first.mergeForeign)
            return Step::Done;
    }

    // Other clients' entries of the day: folded into the note here, unless it
    // already holds their text.
    int folded = 0;
    if (first.mergeForeign) {
        QByteArray merged = current;
        for (const int i : FForeignOfDay.value(day)) {
            const QByteArray text = FForeign[i].notes.value(day);
            if (!platform::NoteHasText(text))
                continue;
            ++folded;
            if (platform::NoteHasText(merged)
                && HoldsLines(platform::NotePlainText(merged), platform::NotePlainText(text)))
                continue;
            merged = platform::NoteHasText(merged) ? notes::JoinNotes(merged, {}, text) : text;
        }
        if (merged != current) {
            // The state stays as last synced, so that the note counts as changed here.
            const Step s = SaveLocal(day, current, merged, FLast.value(day), [&] {
                return FHistory.Keep(day, current, notes::ReasonSync());
            });
            if (s != Step::Done)
                return s;
            current = merged;
        }
        remote = RemoteOf(day);
        SyncDecision again = Decide(FLast.value(day), LocalOf(current), remote);
        decision = again;
        // Our resource is written back with our journal alone, also when the
        // note already held the other journals' text.
        if (othersInside && (decision.action == SyncAction::Nothing || decision.action == SyncAction::Record)
            && platform::NoteHasText(current))
            decision.action = SyncAction::Update;
    }

    if (decision.action == SyncAction::Conflict) {
        const OwnEntry server = FOwn.value(day);
        const QString divider = QStringLiteral("—— 本机修改 (%1) ——")
                                    .arg(platform::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        const QByteArray joined = notes::JoinNotes(server.note, divider, current);
        // Until the push, the server's version counts as the one last synced.
        SyncedDay state{true, server.href, server.etag, remote.dataHash, remote.textHash};
        const Step s = SaveLocal(day, current, joined, state, [&] {
            return FHistory.Keep(day, current, notes::ReasonConflictLocal())
                   && FHistory.Keep(day, server.note, notes::ReasonConflictServer()) && FState.Mark(day);
        });
        if (s != Step::Done)
            return s;
        ++FReport.conflicts;
        if (FReport.conflictDays.isEmpty() || FReport.conflictDays.back() != day)
            FReport.conflictDays.append(day);
        current = joined;
        decision.action = SyncAction::Update;
    }
    if (decision.action == SyncAction::Upload || decision.action == SyncAction::Update) {
        const RemoteDay now = RemoteOf(day);
        QByteArray match = now.exists ? now.etag : occupied;
        const Step s = Push(day, current, match);
        if (s != Step::Done)
            return s;
    }

    // The folded entries are deleted once every day they hold is in its note.
    for (const int i : FForeignOfDay.value(day)) {
        ForeignEntry& entry = FForeign[i];
        if (!entry.notes.contains(day))
            continue;
        entry.notes.remove(day);
        if (--entry.daysLeft > 0 || entry.keep)
            continue;
        if (entry.href == OwnHref(day) && FOwn.contains(day) && FOwn.value(day).href == entry.href)
            continue; // replaced by our own resource
        if (Cancelled()) {
            Fail({RemoteStatus::Cancelled, 0, {}, {}});
            return Step::Stop;
        }
        const RemoteResult r = FRemote.Remove(entry.href, entry.etag);
        if (r.status == RemoteStatus::PreconditionFailed) {
            // Edited meanwhile: its new text is folded in by the next sync.
            FAllDone = false;
            continue;
        }
        if (!r.Ok() && r.status != RemoteStatus::NotFound) {
            Fail(r);
            return Step::Stop;
        }
        FEtags.remove(entry.href);
    }
    FReport.merged += folded;
    FForeignOfDay.remove(day);
    return Step::Done;
}

bool Engine::RunDay(const QString& day)
{
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        switch (RunDayOnce(day)) {
        case Step::Done: return true;
        case Step::Skip: return true;
        case Step::Stop: return false;
        case Step::Again: break;
        }
    }
    // Changed on the server at every attempt: left for the next sync.
    FAllDone = false;
    return true;
}

SyncReport Engine::Run()
{
    QString error;
    if (!EnsureSyncSchema(FDb, &error))
        return FailLocal(error);
    if (!FOptions.collection.isEmpty() && FState.Meta(MetaCollection()) != FOptions.collection) {
        if (!FState.Clear(&error) || !FState.SetMeta(MetaCollection(), FOptions.collection, &error))
            return FailLocal(error);
    }
    bool ok = false;
    FLast = FState.All(&ok, &error);
    if (!ok)
        return FailLocal(error);
    for (auto it = FLast.cbegin(); it != FLast.cend(); ++it)
        FDayOfHref.insert(it->href, it.key());

    // 1. The listing.
    if (Cancelled())
        return Fail({RemoteStatus::Cancelled, 0, {}, {}});
    const QByteArray token = FState.Meta(MetaSyncToken()).toUtf8();
    RemoteListing listing;
    RemoteResult r = FRemote.List(token, listing);
    if (r.status == RemoteStatus::TokenInvalid) {
        listing = RemoteListing();
        r = FRemote.List({}, listing);
    }
    if (!r.Ok())
        return Fail(r);
    if (!listing.complete) {
        // Only the changes: the rest is as last synced.
        for (auto it = FLast.cbegin(); it != FLast.cend(); ++it)
            FEtags.insert(it->href, it->etag);
        for (const QString& href : listing.removed)
            FEtags.remove(href);
    }
    QStringList fetch;
    for (const RemoteEntry& e : listing.entries) {
        FEtags.insert(e.href, e.etag);
        const auto day = FDayOfHref.constFind(e.href);
        if (day == FDayOfHref.cend() || FLast.value(*day).etag != e.etag)
            fetch.append(e.href);
    }

    // 2. What changed there.
    if (!FetchAndRead(fetch))
        return FReport;

    // 3. What is here, and the decisions.
    QMap<QString, LocalDay> local;
    int held = 0;
    if (!FStore.ForEachNote({}, {}, [&](const QString& key, const QByteArray& data) {
            const LocalDay l = LocalOf(data);
            if (l.has) {
                local.insert(key, l);
                ++held;
            }
            return true;
        }, &error))
        return FailLocal(error);
    QSet<QString> days;
    for (auto it = FLast.cbegin(); it != FLast.cend(); ++it)
        days.insert(it.key());
    for (auto it = local.cbegin(); it != local.cend(); ++it)
        days.insert(it.key());
    for (auto it = FOwn.cbegin(); it != FOwn.cend(); ++it)
        days.insert(it.key());
    for (auto it = FForeignOfDay.cbegin(); it != FForeignOfDay.cend(); ++it)
        days.insert(it.key());
    QStringList order(days.cbegin(), days.cend());
    std::sort(order.begin(), order.end());

    QStringList pending;
    int affected = 0;
    for (const QString& day : order) {
        const SyncDecision d = Decide(FLast.value(day), local.value(day), RemoteOf(day));
        if (d.action == SyncAction::EmptyLocal || d.action == SyncAction::DeleteRemote)
            ++affected;
        if (d.action != SyncAction::Nothing || d.mergeForeign)
            pending.append(day);
    }

    // 4. The fail-safes, before anything changes.
    const bool serverEmptied = listing.complete && listing.entries.isEmpty() && !FLast.isEmpty();
    if (serverEmptied || (affected >= 10 && affected * 2 > held)) {
        const int count = serverEmptied ? std::max(affected, int(FLast.size())) : affected;
        if (!FOptions.confirmMassChange || !FOptions.confirmMassChange(count, held)) {
            FReport.outcome = SyncReport::Outcome::Stopped;
            FReport.error = serverEmptied
                                ? QStringLiteral("服务器上的记事全部不见了，同步已停止，未做任何改动")
                                : QStringLiteral("这次同步会清空或删除 %1 条记事（共 %2 条），同步已停止，未做任何改动")
                                      .arg(count)
                                      .arg(held);
            return FReport;
        }
    }

    // 5. The days, one by one.
    for (const QString& day : pending) {
        if (Cancelled())
            return Fail({RemoteStatus::Cancelled, 0, {}, {}});
        if (!RunDay(day))
            return FReport;
    }

    if (!FUnsettled.Ok())
        return Fail(FUnsettled);
    // 6. The token of this listing, now that all of it is done.
    if (FAllDone && !FState.SetMeta(MetaSyncToken(), QString::fromUtf8(listing.syncToken), &error))
        return FailLocal(error);
    return FReport;
}

} // namespace

SyncReport RunSync(const QSqlDatabase& db, RemoteJournal& remote, const SyncOptions& options)
{
    return Engine(db, remote, options).Run();
}

QStringList ConflictDays(const QSqlDatabase& db)
{
    return SyncStateTable(db).Marked();
}

void ClearConflictMark(const QSqlDatabase& db, const QString& dayKey)
{
    SyncStateTable(db).Unmark(dayKey);
}

bool ForgetSyncState(const QSqlDatabase& db, QString* error)
{
    return EnsureSyncSchema(db, error) && SyncStateTable(db).Clear(error);
}

} // namespace notesync
