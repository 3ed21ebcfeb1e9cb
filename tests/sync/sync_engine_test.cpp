// The sync against a collection in memory: two program directories stand for
// two computers. Exact and fast: conflicts, the 412 race, a refused token,
// the fail-safes, typing during a sync, other clients' entries, and a failure
// or a lost answer at every request in turn, followed by a sync that completes.

#include "fake_journal.h"
#include "two_computers.h"
#include "notes/note_connection.h"
#include "notes/note_export.h"
#include "notes/note_history.h"
#include "platform/clock.h"
#include "sync/journal_mapping.h"
#include "sync/sync_engine.h"

#include <QTest>

using namespace notesync;
using namespace synctest;

namespace {

// Day keys of the form yyyyMMdd. A day's own resource is /cal/<key>.ics, as the href checks below
// rely on.
const QString Day1 = QStringLiteral("20240210");
const QString Day2 = QStringLiteral("20240211");
const QString Day3 = QStringLiteral("20240212");

// The texts of the days on the server.
QMap<QString, QString> ServerTexts(const FakeJournal& server)
{
    // ResourceTexts maps day to text over every stored resource. A later test shows that a foreign
    // journal inside a day's resource is listed under "inside:" plus the day.
    QList<QByteArray> resources;
    for (const FakeJournal::Item& item : server.items)
        resources.append(item.ics);
    return ResourceTexts(resources);
}

} // namespace

class SyncEngineTest : public QObject {
    Q_OBJECT
private slots:
    // The fixed clock makes the time inside every conflict separator below the same in each
    // expected string.
    void initTestCase() { platform::SetNowForTesting(QDateTime(QDate(2024, 2, 12), QTime(9, 30))); }

    void firstSyncThenNothing_data()
    {
        QTest::addColumn<bool>("tokens");
        QTest::newRow("sync tokens") << true;
        QTest::newRow("ETags only") << false;
    }
    // The test runs with and without sync tokens. Twenty days upload in the first sync, and the
    // counter is then reset so the second sync's requests can be counted exactly.
    void firstSyncThenNothing()
    {
        QFETCH(bool, tokens);
        FakeJournal server;
        server.tokens = tokens;
        Computer a(QStringLiteral("a"));
        QVERIFY(a.ok);
        // Padding to two digits keeps keys eight characters long; for d = 5 the key ends in "05",
        // matching the href checked below.
        for (int d = 1; d <= 20; ++d)
            a.write(QStringLiteral("202403%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("第%1天 记事").arg(d));
        const SyncReport first = a.sync(server);
        QVERIFY(Done(first));
        QCOMPARE(first.uploaded, 20);
        QCOMPARE(server.items.size(), 20);
        QVERIFY(server.items.contains(QStringLiteral("/cal/20240305.ics")));
        QCOMPARE(ServerTexts(server).value(QStringLiteral("20240305")), QStringLiteral("第5天 记事"));

        server.requests = 0;
        const SyncReport again = a.sync(server);
        QVERIFY(Done(again));
        QCOMPARE(again.uploaded + again.downloaded, 0);
        // With tokens the listing is all; without, the ETags tell that nothing changed.
        QCOMPARE(server.requests, 1);
    }

    // b downloads a's day byte for byte. b then edits that day and adds another, so a downloads 2,
    // and the text a had before goes into its history.
    void editsReachTheOtherComputer()
    {
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        a.write(Day1, QStringLiteral("办公室 写的"));
        QVERIFY(Done(a.sync(server)));
        const SyncReport got = b.sync(server);
        QVERIFY(Done(got));
        QCOMPARE(got.downloaded, 1);
        QCOMPARE(got.changedDays, QStringList{Day1});
        QCOMPARE(b.stored(Day1), a.stored(Day1)); // the RTF itself, formatting and all

        b.write(Day1, QStringLiteral("家里 改过"));
        b.write(Day2, QStringLiteral("家里 新的"));
        QVERIFY(Done(b.sync(server)));
        const SyncReport back = a.sync(server);
        QVERIFY(Done(back));
        QCOMPARE(back.downloaded, 2);
        QCOMPARE(a.text(Day1), QStringLiteral("家里 改过"));
        QCOMPARE(a.text(Day2), QStringLiteral("家里 新的"));
        // The text replaced is in the history.
        const QList<notes::NoteVersion> versions = notes::NoteHistory(a.db()).Versions(Day1);
        QVERIFY(!versions.isEmpty());
        // The first listed version carries the reason given for a sync replacement and holds the
        // text a wrote before b's edit.
        QCOMPARE(versions.front().reason, notes::ReasonSync());
        QCOMPARE(TextOf(versions.front().data), QStringLiteral("办公室 写的"));
        QCOMPARE(back.conflicts, 0);
    }

    void secondComputerWithTheSameNotes()
    {
        // A program directory copied to a second computer: the same days match
        // by their text, with no conflict and nothing uploaded twice.
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        for (const QString& day : {Day1, Day2}) {
            a.write(day, QStringLiteral("同一 内容 ") + day);
            b.write(day, QStringLiteral("同一 内容 ") + day);
        }
        b.write(Day3, QStringLiteral("只在 第二台"));
        QVERIFY(Done(a.sync(server)));
        const SyncReport r = b.sync(server);
        QVERIFY(Done(r));
        QCOMPARE(r.conflicts, 0);
        // Only Day3 is new to the server. Day1 and Day2 match a's uploads by text and are only
        // recorded.
        QCOMPARE(r.uploaded, 1);
        QCOMPARE(r.downloaded, 0);
        QCOMPARE(server.items.size(), 3);
    }

    // a syncs its edit first, so b is the one that finds both sides changed since the common sync.
    // b joins the server text, a separator stamped with the fixed clock, and its own text. It
    // uploads the result and marks the conflict in its own database only, keeping both originals
    // in the history under their reasons.
    void conflictKeepsBoth()
    {
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        a.write(Day1, QStringLiteral("原来 的"));
        QVERIFY(Done(a.sync(server)));
        QVERIFY(Done(b.sync(server)));
        a.write(Day1, QStringLiteral("办公室 改的"));
        b.write(Day1, QStringLiteral("家里 改的"));
        QVERIFY(Done(a.sync(server)));
        const SyncReport r = b.sync(server);
        QVERIFY(Done(r));
        QCOMPARE(r.conflicts, 1);
        QCOMPARE(r.conflictDays, QStringList{Day1});
        const QString both = QStringLiteral("办公室 改的\n—— 本机修改 (2024-02-12 09:30) ——\n家里 改的");
        QCOMPARE(b.text(Day1), both);
        QCOMPARE(ServerTexts(server).value(Day1), both);
        QCOMPARE(ConflictDays(b.db()), QStringList{Day1});
        QVERIFY(ConflictDays(a.db()).isEmpty());
        // Both originals are in the history.
        QStringList kept;
        for (const notes::NoteVersion& v : notes::NoteHistory(b.db()).Versions(Day1))
            kept.append(v.reason + QLatin1Char(':') + TextOf(v.data));
        QVERIFY2(kept.contains(notes::ReasonConflictLocal() + QStringLiteral(":家里 改的")), qPrintable(kept.join('|')));
        QVERIFY2(kept.contains(notes::ReasonConflictServer() + QStringLiteral(":办公室 改的")), qPrintable(kept.join('|')));
        // The mark is local state, and clearing it removes the day from ConflictDays.
        ClearConflictMark(b.db(), Day1);
        QVERIFY(ConflictDays(b.db()).isEmpty());
        // The joined text reaches the first computer as an ordinary edit.
        const SyncReport after = a.sync(server);
        QVERIFY(Done(after));
        QCOMPARE(after.conflicts, 0);
        QCOMPARE(a.text(Day1), both);
    }

    void raceOnTheSameNewDay_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("conflicts");
        QTest::newRow("other text") << QStringLiteral("家里 写的") << 1;
        QTest::newRow("same text") << QStringLiteral("办公室 写的") << 0;
    }
    void raceOnTheSameNewDay()
    {
        // Both computers create the day; the other one's PUT lands between our
        // listing and our PUT: ours gets 412 on If-None-Match: *.
        QFETCH(QString, other);
        QFETCH(int, conflicts);
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        a.write(Day1, QStringLiteral("办公室 写的"));
        b.write(Day1, other);
        bool raced = false;
        // before runs ahead of every request. On a's first put it runs all of b's sync, so b's
        // upload lands between a's listing and a's put. raced limits this to once, because b's own
        // puts pass through the same hook.
        server.before = [&](int, const char* name) {
            if (!raced && qstrcmp(name, "put") == 0) {
                raced = true;
                const SyncReport r = b.sync(server);
                // If b's nested sync fails, a's put is answered with 500, so the failure shows in
                // a's checks.
                if (!Done(r))
                    return RemoteResult{RemoteStatus::ServerError, 500, {}, QStringLiteral("b failed")};
            }
            return RemoteResult{};
        };
        const SyncReport r = a.sync(server);
        QVERIFY(Done(r));
        QVERIFY(raced);
        // With the same text, the 412 ends in a match by text and no conflict. With other text,
        // b's server version comes first and a's local text follows the separator.
        QCOMPARE(r.conflicts, conflicts);
        QCOMPARE(server.items.size(), 1);
        QVERIFY(Done(b.sync(server)));
        QCOMPARE(a.text(Day1), b.text(Day1));
        QCOMPARE(ServerTexts(server).value(Day1), a.text(Day1));
        if (conflicts)
            QCOMPARE(a.text(Day1), QStringLiteral("家里 写的\n—— 本机修改 (2024-02-12 09:30) ——\n办公室 写的"));
    }

    // a empties Day1, so its resource is deleted. b sees the resource gone and empties its note,
    // keeping the old text in history. Later syncs leave only Day2 on the server.
    void emptiedOnOneSide()
    {
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        a.write(Day1, QStringLiteral("要删 的"));
        a.write(Day2, QStringLiteral("留着 的"));
        QVERIFY(Done(a.sync(server)));
        QVERIFY(Done(b.sync(server)));
        a.write(Day1, QString());
        const SyncReport gone = a.sync(server);
        QVERIFY(Done(gone));
        QCOMPARE(gone.deleted, 1);
        QVERIFY(!server.items.contains(QStringLiteral("/cal/") + Day1 + QStringLiteral(".ics")));
        const SyncReport emptied = b.sync(server);
        QVERIFY(Done(emptied));
        QCOMPARE(emptied.emptied, 1);
        QCOMPARE(b.text(Day1), QString());
        QCOMPARE(b.text(Day2), QStringLiteral("留着 的"));
        QCOMPARE(TextOf(notes::NoteHistory(b.db()).Versions(Day1).value(0).data), QStringLiteral("要删 的"));
        QVERIFY(Done(a.sync(server)));
        QVERIFY(Done(b.sync(server)));
        QCOMPARE(server.items.size(), 1);
    }

    void refusedTokenListsInFull()
    {
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        a.write(Day1, QStringLiteral("一 号"));
        QVERIFY(Done(a.sync(server)));
        QVERIFY(Done(b.sync(server)));
        b.write(Day2, QStringLiteral("二 号"));
        QVERIFY(Done(b.sync(server)));
        // The server now refuses a's stored token. a must list the collection in full, still find
        // b's Day2, and store a new token.
        server.InvalidateTokens();
        const SyncReport r = a.sync(server);
        QVERIFY(Done(r));
        QCOMPARE(r.downloaded, 1);
        QCOMPARE(a.text(Day2), QStringLiteral("二 号"));
        server.requests = 0;
        QVERIFY(Done(a.sync(server)));
        QCOMPARE(server.requests, 1); // the new token works
    }

    void massChangeStopsFirst_data()
    {
        QTest::addColumn<bool>("serverEmptied");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("emptied here, not confirmed") << false << false;
        QTest::newRow("emptied here, confirmed") << false << true;
        QTest::newRow("server lists nothing, not confirmed") << true << false;
        QTest::newRow("server lists nothing, confirmed") << true << true;
    }
    // Twelve notes are synced. Then either 11 are emptied locally or every server resource is
    // dropped, so 11 or 12 of 12 would be removed. Either way confirmMassChange is asked exactly
    // once.
    void massChangeStopsFirst()
    {
        QFETCH(bool, serverEmptied);
        QFETCH(bool, confirm);
        FakeJournal server;
        Computer a(QStringLiteral("a"));
        for (int d = 1; d <= 12; ++d)
            a.write(QStringLiteral("202405%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("记事 %1").arg(d));
        QVERIFY(Done(a.sync(server)));
        if (serverEmptied) {
            for (const QString& href : server.items.keys())
                server.Drop(href);
        } else {
            for (int d = 1; d <= 11; ++d)
                a.write(QStringLiteral("202405%1").arg(d, 2, 10, QLatin1Char('0')), QString());
        }
        const QMap<QString, QString> localBefore = a.texts();
        const qsizetype onServer = server.items.size();
        int asked = 0;
        SyncOptions options;
        // Approval needs confirm and at least 11 affected notes; the second argument is not used
        // here.
        options.confirmMassChange = [&](int affected, int) {
            ++asked;
            return confirm && affected >= 11;
        };
        const SyncReport r = a.sync(server, options);
        QCOMPARE(asked, 1);
        if (!confirm) {
            QCOMPARE(int(r.outcome), int(SyncReport::Outcome::Stopped));
            QVERIFY(!r.error.isEmpty());
            QCOMPARE(a.texts(), localBefore);
            QCOMPARE(server.items.size(), onServer);
            return;
        }
        QVERIFY(Done(r));
        // When confirmed, dropping everything on the server empties every local note. Emptying 11
        // here leaves one note on both sides.
        QCOMPARE(a.texts().size(), serverEmptied ? 0 : 1);
        QCOMPARE(server.items.size(), serverEmptied ? 0 : 1);
    }

    void fewDeletionsNeedNoConfirmation()
    {
        // Nine of ten: under the floor of ten notes.
        FakeJournal server;
        Computer a(QStringLiteral("a"));
        for (int d = 1; d <= 10; ++d)
            a.write(QStringLiteral("202405%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("记事 %1").arg(d));
        QVERIFY(Done(a.sync(server)));
        for (int d = 1; d <= 9; ++d)
            a.write(QStringLiteral("202405%1").arg(d, 2, 10, QLatin1Char('0')), QString());
        const SyncReport r = a.sync(server);
        QVERIFY(Done(r));
        // No confirmMassChange is set, so the sync can only pass if no confirmation is needed, and
        // all 9 deletions go through.
        QCOMPARE(r.deleted, 9);
    }

    void typingDuringTheSyncKeepsBoth()
    {
        // The user types into a day after the sync decided to take the
        // server's version of it: the day is decided again, both texts kept.
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        a.write(Day2, QStringLiteral("原来 的"));
        QVERIFY(Done(a.sync(server)));
        QVERIFY(Done(b.sync(server)));
        b.write(Day2, QStringLiteral("家里 改的"));
        QVERIFY(Done(b.sync(server)));
        a.write(Day1, QStringLiteral("先 上传"));
        bool typed = false;
        // a's only upload is Day1, so its first put comes after the sync has planned to download
        // b's Day2. The hook types into Day2 at that moment. The stale write is refused and Day2
        // is decided again as a conflict, giving 0 downloads and 1 conflict.
        server.before = [&](int, const char* name) {
            if (!typed && qstrcmp(name, "put") == 0) {
                typed = true;
                a.write(Day2, QStringLiteral("正在 打字"));
            }
            return RemoteResult{};
        };
        const SyncReport r = a.sync(server);
        // The hook is cleared right after the sync, so a later sync cannot type again.
        server.before = {};
        QVERIFY(Done(r));
        QCOMPARE(r.downloaded, 0);
        QCOMPARE(r.conflicts, 1);
        QCOMPARE(a.text(Day2), QStringLiteral("家里 改的\n—— 本机修改 (2024-02-12 09:30) ——\n正在 打字"));
    }

    // SaveIfStill saves only while the stored bytes still equal the bytes passed in. The callback
    // runs only once that check passes, and inside the same save, so its false undoes the note.
    void saveOnlyWhileUnchanged()
    {
        // The store's guard under the sync's writes.
        Computer a(QStringLiteral("a"));
        a.write(Day1, QStringLiteral("读到 的"));
        const QByteArray read = a.stored(Day1);
        a.write(Day1, QStringLiteral("后来 打的"));
        bool ran = false;
        NoteStore store = a.store();
        // read was taken before the later write, so it is stale. The outcome is Stale, the
        // callback never runs, and the later text stays.
        QCOMPARE(int(store.SaveIfStill(Day1, read, Note(QStringLiteral("同步 的")), [&] { return ran = true; })),
                 int(NoteStore::SaveOutcome::Stale));
        QVERIFY(!ran);
        QCOMPARE(a.text(Day1), QStringLiteral("后来 打的"));
        QCOMPARE(int(store.SaveIfStill(Day1, a.stored(Day1), Note(QStringLiteral("同步 的")), [&] { return ran = true; })),
                 int(NoteStore::SaveOutcome::Saved));
        QVERIFY(ran);
        QCOMPARE(a.text(Day1), QStringLiteral("同步 的"));
        // A failing companion write rolls the note back.
        QCOMPARE(int(store.SaveIfStill(Day1, a.stored(Day1), Note(QStringLiteral("不该 存")), [] { return false; })),
                 int(NoteStore::SaveOutcome::Failed));
        QCOMPARE(a.text(Day1), QStringLiteral("同步 的"));
        // A day without a row is expected empty.
        QCOMPARE(int(store.SaveIfStill(Day3, {}, Note(QStringLiteral("新 的")), {})), int(NoteStore::SaveOutcome::Saved));
    }

    // Rows give the foreign resource's href, the local note (empty for none) and the day's text
    // after the merge. When the foreign text is already a line of the note, nothing is appended.
    void otherClientsEntries_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside a note") << QStringLiteral("/cal/phone-1.ics") << QStringLiteral("本机 记事")
                                       << QStringLiteral("本机 记事\n手机上 写的");
        QTest::newRow("on a day without a note") << QStringLiteral("/cal/phone-1.ics") << QString()
                                                 << QStringLiteral("手机上 写的");
        QTest::newRow("at the day's own file name") << QStringLiteral("/cal/20240210.ics") << QString()
                                                    << QStringLiteral("手机上 写的");
        QTest::newRow("already in the note") << QStringLiteral("/cal/phone-1.ics")
                                             << QStringLiteral("早上\n手机上 写的\n晚上")
                                             << QStringLiteral("早上\n手机上 写的\n晚上");
    }
    void otherClientsEntries()
    {
        QFETCH(QString, href);
        QFETCH(QString, local);
        QFETCH(QString, expected);
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        if (!local.isEmpty()) {
            a.write(Day1, local);
            QVERIFY(Done(a.sync(server)));
        }
        // The phone entry is stored after a's first sync, so a's next sync meets it as a new
        // foreign resource. Afterwards the server's texts come down to Day1 alone, holding the
        // merged text.
        server.Store(href, PhoneEntry(QStringLiteral("6b1e3c2a-phone"), Day1, QStringLiteral("手机上 写的")));
        const SyncReport r = a.sync(server);
        QVERIFY(Done(r));
        QCOMPARE(r.merged, 1);
        QCOMPARE(a.text(Day1), expected);
        QCOMPARE(ServerTexts(server), (QMap<QString, QString>{{Day1, expected}}));
        // However often it runs, on either computer, nothing doubles.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(Done(a.sync(server)));
            QVERIFY(Done(b.sync(server)));
        }
        QCOMPARE(a.text(Day1), expected);
        QCOMPARE(b.text(Day1), expected);
        QCOMPARE(ServerTexts(server), (QMap<QString, QString>{{Day1, expected}}));
    }

    void otherJournalInsideOurResource_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a text of its own") << QStringLiteral("本机 记事")
                                           << QStringLiteral("本机 记事\n另一个 客户端 写的");
        QTest::newRow("a text the note holds") << QStringLiteral("另一个 客户端 写的\n本机 记事")
                                               << QStringLiteral("另一个 客户端 写的\n本机 记事");
    }
    void otherJournalInsideOurResource()
    {
        // Another client (or a hand edit) adds its own journal to our day's
        // resource: its text joins the day's note once, the earlier note is in
        // the history, and the resource is written back holding ours alone.
        QFETCH(QString, local);
        QFETCH(QString, expected);
        FakeJournal server;
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        a.write(Day1, local);
        QVERIFY(Done(a.sync(server)));
        QVERIFY(Done(b.sync(server)));
        const QString href = QStringLiteral("/cal/20240210.ics");
        QByteArray ics = server.items.value(href).ics;
        QVERIFY(ics.endsWith("END:VCALENDAR\r\n"));
        // A second VJOURNAL with a foreign UID goes just before the closing line. Its DTSTART
        // names another day, yet ServerTexts reports it under "inside:" plus Day1, because it sits
        // inside Day1's resource.
        ics.insert(ics.size() - qsizetype(qstrlen("END:VCALENDAR\r\n")),
                   QStringLiteral("BEGIN:VJOURNAL\r\nUID:odd-client-1\r\nDTSTART;VALUE=DATE:20240301\r\n"
                                  "DESCRIPTION:另一个 客户端 写的\r\nEND:VJOURNAL\r\n").toUtf8());
        server.Store(href, ics);
        QCOMPARE(ServerTexts(server).value(QStringLiteral("inside:") + Day1), QStringLiteral("另一个 客户端 写的"));

        const SyncReport r = b.sync(server);
        QVERIFY(Done(r));
        QCOMPARE(r.merged, 1);
        QCOMPARE(b.text(Day1), expected);
        // When the foreign text is already in the note, the note does not change, so its history
        // is checked only when the note grew.
        if (expected != local)
            QCOMPARE(TextOf(notes::NoteHistory(b.db()).Versions(Day1).value(0).data), local);
        QCOMPARE(server.items.keys(), QStringList{href});
        QCOMPARE(ServerTexts(server), (QMap<QString, QString>{{Day1, expected}}));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(Done(a.sync(server)));
            QVERIFY(Done(b.sync(server)));
        }
        QCOMPARE(a.text(Day1), expected);
        QCOMPARE(b.texts(), a.texts());
        QCOMPARE(ServerTexts(server), (QMap<QString, QString>{{Day1, expected}}));
    }

    void otherClientsEntryOverTwoDays()
    {
        // One resource with journals of two days (and an event, left alone):
        // deleted only once both days hold their text.
        FakeJournal server;
        Computer a(QStringLiteral("a"));
        a.write(Day2, QStringLiteral("本机 记事"));
        const QByteArray two = QStringLiteral(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
            "BEGIN:VJOURNAL\r\nUID:x1\r\nDTSTART;VALUE=DATE:20240210\r\nDESCRIPTION:第一天 的\r\nEND:VJOURNAL\r\n"
            "BEGIN:VJOURNAL\r\nUID:x2\r\nDTSTART;VALUE=DATE:20240211\r\nDESCRIPTION:第二天 的\r\nEND:VJOURNAL\r\n"
            "END:VCALENDAR\r\n").toUtf8();
        server.Store(QStringLiteral("/cal/two.ics"), two);
        server.Store(QStringLiteral("/cal/event.ics"),
                     "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:ev\r\n"
                     "DTSTART:20240210T100000Z\r\nSUMMARY:meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        // Two merges happen. x1 fills the empty Day1 and x2 is appended to Day2's note. The
        // two-day resource is deleted, the resource holding only an event stays, and a second sync
        // changes nothing.
        const SyncReport r = a.sync(server);
        QVERIFY(Done(r));
        QCOMPARE(r.merged, 2);
        QCOMPARE(a.text(Day1), QStringLiteral("第一天 的"));
        QCOMPARE(a.text(Day2), QStringLiteral("本机 记事\n第二天 的"));
        QVERIFY(!server.items.contains(QStringLiteral("/cal/two.ics")));
        QVERIFY(server.items.contains(QStringLiteral("/cal/event.ics")));
        QCOMPARE(ServerTexts(server), a.texts());
        QVERIFY(Done(a.sync(server)));
        QCOMPARE(ServerTexts(server), a.texts());
        QVERIFY(server.items.contains(QStringLiteral("/cal/event.ics")));
    }

    void ourUidAtAnotherResource_data()
    {
        // The server refuses our day's resource (409) because the day's UID
        // is held elsewhere, in a resource the listing since our token does not show.
        QTest::addColumn<bool>("journal"); // there as our journal (empty), or in a task of another client
        QTest::addColumn<bool>("searchable"); // the server answers the query on the UID
        QTest::newRow("our journal under another name") << true << true;
        QTest::newRow("a task with our UID") << false << true;
        QTest::newRow("a server that refuses the query") << true << false;
    }
    void ourUidAtAnotherResource()
    {
        QFETCH(bool, journal);
        QFETCH(bool, searchable);
        FakeJournal server;
        // When searchable is false, every "find" request is answered as forbidden with HTTP 501,
        // so the resource holding the UID cannot be found.
        server.before = [&](int, const char* name) {
            return !searchable && qstrcmp(name, "find") == 0
                       ? RemoteResult{RemoteStatus::Forbidden, 501, {}, QStringLiteral("服务器拒绝了请求（HTTP 501）")}
                       : RemoteResult{};
        };
        Computer a(QStringLiteral("a"));
        const QString elsewhere = QStringLiteral("/cal/copied.ics");
        const QByteArray task = QStringLiteral(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VTODO\r\n"
            "UID:note-20240210@dorvel-calendar\r\nSUMMARY:待办\r\nEND:VTODO\r\nEND:VCALENDAR\r\n").toUtf8();
        // The task carries the UID that Day1's own resource needs, which makes the server refuse
        // Day1's resource with a conflict.
        server.Store(elsewhere, journal ? JournalResource(Day1, {}) : task);
        const QByteArray before = server.items.value(elsewhere).ics;
        // This first sync has nothing local. The days are written afterwards, so the listing since
        // this sync's token does not show the resource at elsewhere.
        QVERIFY(Done(a.sync(server)));
        a.write(Day1, QStringLiteral("本机 写的"));
        a.write(Day2, QStringLiteral("另一天"));
        const SyncReport r = a.sync(server);
        if (!journal || !searchable) {
            // Nothing of ours to adopt (or no way to search): the sync says so
            // and which day, the rest is done, nothing is lost.
            QCOMPARE(int(r.outcome), int(SyncReport::Outcome::Failed));
            QCOMPARE(r.failure, RemoteStatus::UidConflict);
            QVERIFY2(r.error.contains(Day1), qPrintable(r.error));
            QCOMPARE(a.text(Day1), QStringLiteral("本机 写的"));
            QCOMPARE(ServerTexts(server).value(Day2), QStringLiteral("另一天"));
            QCOMPARE(server.items.size(), 2);
            QCOMPARE(server.items.value(elsewhere).ics, before);
            return;
        }
        // Day1's text is adopted into the resource at elsewhere, and no resource named after the
        // day is created. Both days count as uploads, and the next sync needs a single request.
        QVERIFY(Done(r));
        QCOMPARE(r.uploaded, 2);
        QVERIFY(!server.items.contains(QStringLiteral("/cal/20240210.ics")));
        QCOMPARE(ParseJournalResource(server.items.value(elsewhere).ics).day, Day1);
        QCOMPARE(ServerTexts(server), a.texts());
        server.requests = 0;
        QVERIFY(Done(a.sync(server)));
        QCOMPARE(server.requests, 1);
    }

    void descriptionEditedElsewhere()
    {
        // Another client edits DESCRIPTION only and keeps our other lines: the
        // hash no longer matches, the edit wins over the formatting.
        FakeJournal server;
        Computer a(QStringLiteral("a"));
        a.write(Day1, QStringLiteral("原来 的 文字"));
        QVERIFY(Done(a.sync(server)));
        const QString href = QStringLiteral("/cal/20240210.ics");
        QByteArray ics = server.items.value(href).ics;
        const qsizetype at = ics.indexOf("DESCRIPTION:");
        QVERIFY(at >= 0);
        // Only the DESCRIPTION value is prefixed; every other line of the resource stays as the
        // sync wrote it.
        ics.insert(at + qsizetype(qstrlen("DESCRIPTION:")), "手机改过 ");
        server.Store(href, ics);
        const SyncReport r = a.sync(server);
        QVERIFY(Done(r));
        QCOMPARE(r.downloaded, 1);
        QCOMPARE(a.text(Day1), QStringLiteral("手机改过 原来 的 文字"));
        // A re-folded copy of our own resource, as servers write them, reads as before.
        QVERIFY(Done(a.sync(server)));
        const QByteArray ours = server.items.value(href).ics;
        QCOMPARE(ParseJournalResource(ours).note, a.stored(Day1));
    }

    void anotherCollectionOrForgottenState_data()
    {
        QTest::addColumn<bool>("newCollection");
        QTest::newRow("state forgotten, same collection") << false;
        QTest::newRow("another collection chosen") << true;
    }
    void anotherCollectionOrForgottenState()
    {
        // Starting afresh matches the days by their text: nothing doubled, no conflict.
        QFETCH(bool, newCollection);
        FakeJournal first, second;
        Computer a(QStringLiteral("a"));
        a.write(Day1, QStringLiteral("一 号"));
        a.write(Day2, QStringLiteral("二 号"));
        SyncOptions options;
        options.collection = QStringLiteral("https://example.org/dav/alice/notes/");
        QVERIFY(Done(a.sync(first, options)));
        FakeJournal& server = newCollection ? second : first;
        if (newCollection)
            options.collection = QStringLiteral("https://example.org/dav/alice/other/");
        else
            QVERIFY(ForgetSyncState(a.db()));
        // After ForgetSyncState the same resources are met with no record and matched by text,
        // giving 0 uploads. A new collection is empty and receives both days. Either way the next
        // sync makes one request.
        const SyncReport r = a.sync(server, options);
        QVERIFY(Done(r));
        QCOMPARE(r.conflicts, 0);
        QCOMPARE(r.uploaded, newCollection ? 2 : 0);
        QCOMPARE(server.items.size(), 2);
        QCOMPARE(ServerTexts(server), a.texts());
        server.requests = 0;
        QVERIFY(Done(a.sync(server, options)));
        QCOMPARE(server.requests, 1);
    }

    void cancelledThenGoesOn()
    {
        FakeJournal server;
        Computer a(QStringLiteral("a"));
        for (int d = 1; d <= 5; ++d)
            a.write(QStringLiteral("202406%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("记事 %1").arg(d));
        std::atomic<bool> cancel = false;
        // The flag is set as request index 3 starts. The sync must stop as Cancelled before
        // uploading all five, and the next run must upload exactly the rest.
        server.before = [&](int index, const char*) {
            if (index == 3)
                cancel = true;
            return RemoteResult{};
        };
        SyncOptions options;
        options.cancel = &cancel;
        const SyncReport stopped = a.sync(server, options);
        server.before = {};
        QCOMPARE(int(stopped.outcome), int(SyncReport::Outcome::Cancelled));
        QVERIFY(stopped.uploaded < 5);
        cancel = false;
        const SyncReport r = a.sync(server, options);
        QVERIFY(Done(r));
        QCOMPARE(stopped.uploaded + r.uploaded, 5);
        QCOMPARE(ServerTexts(server), a.texts());
    }

    void readOnlyDatabase()
    {
        // A database that cannot be written: the sync says why and changes
        // nothing; the conflict marks read as none.
        FakeJournal server;
        server.Store(QStringLiteral("/cal/20240210.ics"), JournalResource(Day1, Note(QStringLiteral("服务器 的"))));
        Computer a(QStringLiteral("a"));
        a.write(Day2, QStringLiteral("本机 的"));
        a.close();
        {
            notes::OwnConnection ro(a.dbPath(), notes::OwnConnection::Mode::ReadOnly);
            QVERIFY(ro.Ok());
            // On a read-only connection the sync fails with a message and no conflict marks.
            // ClearConflictMark is called there too, with its result left unchecked.
            const SyncReport r = RunSync(ro.Db(), server, {});
            QCOMPARE(int(r.outcome), int(SyncReport::Outcome::Failed));
            QVERIFY(!r.error.isEmpty());
            QVERIFY(ConflictDays(ro.Db()).isEmpty());
            ClearConflictMark(ro.Db(), Day1);
        }
        // After reopening, the server's Day1 was never stored here and Day2 was never uploaded.
        QVERIFY(a.reopen());
        QCOMPARE(a.text(Day1), QString());
        QCOMPARE(server.items.size(), 1);
    }

    void interruptedAtEveryRequest_data()
    {
        QTest::addColumn<bool>("answerLost");
        QTest::newRow("request fails") << false;
        QTest::newRow("request done, answer lost") << true;
    }
    void interruptedAtEveryRequest()
    {
        // One round with every kind of work, broken at request n for every n,
        // then run again: the result is the unbroken round's, nothing lost and
        // nothing doubled.
        QFETCH(bool, answerLost);
        QMap<QString, QString> wantLocal, wantServer;
        // failAt -1 is the unbroken run that sets wantLocal and wantServer. Each later value
        // breaks request base + failAt, where base counts the requests made before a's sync. The
        // loop ends on the first broken run that still completes, because failAt is then past a's
        // last request.
        for (int failAt = -1;; ++failAt) {
            FakeJournal server;
            Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
            a.write(QStringLiteral("20240101"), QStringLiteral("两边 都有"));
            a.write(QStringLiteral("20240102"), QStringLiteral("要 删除"));
            a.write(QStringLiteral("20240103"), QStringLiteral("服务器 会删"));
            a.write(QStringLiteral("20240104"), QStringLiteral("会 冲突"));
            a.write(QStringLiteral("20240105"), QStringLiteral("服务器 会改"));
            QVERIFY(Done(a.sync(server)));
            QVERIFY(Done(b.sync(server)));
            b.write(QStringLiteral("20240104"), QStringLiteral("家里 冲突"));
            b.write(QStringLiteral("20240105"), QStringLiteral("家里 改了"));
            b.write(QStringLiteral("20240106"), QStringLiteral("家里 新的"));
            b.write(QStringLiteral("20240103"), QString());
            QVERIFY(Done(b.sync(server)));
            // The phone entry is added after b's sync, so a's round also has a foreign merge to
            // do.
            server.Store(QStringLiteral("/cal/phone.ics"),
                         PhoneEntry(QStringLiteral("phone-uid"), QStringLiteral("20240101"), QStringLiteral("手机 补充")));
            a.write(QStringLiteral("20240102"), QString());
            a.write(QStringLiteral("20240104"), QStringLiteral("办公室 冲突"));
            a.write(QStringLiteral("20240107"), QStringLiteral("办公室 新的"));

            const int base = server.requests;
            // With answerLost the server carries out request base + failAt but its answer is lost.
            // Otherwise the before hook answers that request with 500.
            if (failAt >= 0) {
                if (answerLost)
                    server.loseAnswerOf = base + failAt;
                else
                    server.before = [&](int index, const char*) {
                        return index == base + failAt
                                   ? RemoteResult{RemoteStatus::ServerError, 500, {}, QStringLiteral("boom")}
                                   : RemoteResult{};
                    };
            }
            const SyncReport broken = a.sync(server);
            server.before = {};
            server.loseAnswerOf = -1;
            // A completed run must have made at most failAt requests, which means the broken index
            // was never reached.
            if (failAt >= 0 && broken.outcome == SyncReport::Outcome::Done) {
                QVERIFY2(server.requests - base <= failAt, "a failed request was reported as done");
                break; // past the last request
            }
            if (failAt >= 0) {
                QCOMPARE(int(broken.outcome), int(SyncReport::Outcome::Failed));
                QVERIFY(!broken.error.isEmpty());
                // After a break, a gets one extra sync before the same a-then-b sequence the
                // unbroken run uses.
                QVERIFY(Done(a.sync(server)));
            }
            QVERIFY(Done(a.sync(server)));
            QVERIFY(Done(b.sync(server)));
            const QMap<QString, QString> local = a.texts();
            const QMap<QString, QString> remote = ServerTexts(server);
            QCOMPARE(b.texts(), local);
            if (failAt < 0) {
                wantLocal = local;
                wantServer = remote;
                // The expected round is as follows. 01 gains the phone text, 02 is deleted by a
                // and 03 by b. 04 is a conflict with b's server text first. 05 takes b's edit.
                // Together with 06 and 07 that makes five days.
                QCOMPARE(local.value(QStringLiteral("20240101")), QStringLiteral("两边 都有\n手机 补充"));
                QVERIFY(!local.contains(QStringLiteral("20240102")));
                QVERIFY(!local.contains(QStringLiteral("20240103")));
                QCOMPARE(local.value(QStringLiteral("20240104")),
                         QStringLiteral("家里 冲突\n—— 本机修改 (2024-02-12 09:30) ——\n办公室 冲突"));
                QCOMPARE(local.value(QStringLiteral("20240105")), QStringLiteral("家里 改了"));
                QCOMPARE(local.size(), 5);
                QCOMPARE(remote, local);
                continue;
            }
            QCOMPARE(local, wantLocal);
            QCOMPARE(remote, wantServer);
            // This bounds the loop if the sync never reports Done while broken.
            QVERIFY(failAt < 100);
        }
    }
};

QTEST_MAIN(SyncEngineTest)
#include "sync_engine_test.moc"
