#pragma once
// Sync scenarios run against each real server: two computers that sync many
// notes, edit on each side, clash on a day and empty one; and an entry that a
// phone app wrote joining our day's note.

#include "tests/sync/hooked_journal.h"
#include "tests/sync/two_computers.h"

#include "sync/caldav.h"
#include "sync/sync_engine.h"
#include "sync/sync_state.h"

#include <QTest>

#include <functional>

namespace synctest {

using namespace notesync;

inline ConnectionPolicy Quick()
{
    ConnectionPolicy p;
    p.timeoutMs = 5000;
    return p;
}

inline QString DayKey(int i)
{
    return NoteStore::DayKey(QDate(2023, 1, 1).addDays(i));
}

// Our days on the server by their text, and every other entry's text by "other:" and day.
inline QMap<QString, QString> ServerTexts(RemoteJournal& remote)
{
    RemoteListing listing;
    if (!remote.List({}, listing).Ok())
        return {{QStringLiteral("error"), QStringLiteral("list")}};
    QStringList hrefs;
    for (const RemoteEntry& e : listing.entries)
        hrefs.append(e.href);
    QList<RemoteResource> got;
    if (!hrefs.isEmpty() && !remote.Fetch(hrefs, got).Ok())
        return {{QStringLiteral("error"), QStringLiteral("fetch")}};
    QList<QByteArray> resources;
    for (const RemoteResource& r : got)
        resources.append(r.ics);
    return ResourceTexts(resources);
}

// Three more rounds on both computers: the day stays as expected there, on
// the server and on the other computer; nothing doubles.
inline void KeepsTheDay(Computer& a, Computer& b, RemoteJournal& remote, const QString& day, const QString& expected)
{
    for (int i = 0; i < 3; ++i) {
        QVERIFY(Done(RunSync(a.db(), remote, {})));
        QVERIFY(Done(RunSync(b.db(), remote, {})));
    }
    QCOMPARE(a.text(day), expected);
    QCOMPARE(b.text(day), expected);
    QCOMPARE(ServerTexts(remote), (QMap<QString, QString>{{day, expected}}));
}

// Two computers on one collection: a first sync of many notes both ways, a
// sync with nothing to do (one request), then edits on each side, a conflict
// and a day emptied, until both computers and the server hold the same.
inline void TwoComputers(RemoteJournal& remote, const std::function<QString()>& serverLog)
{
    Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
    constexpr int Notes = 150;
    for (int i = 0; i < Notes; ++i)
        a.write(DayKey(i * 2), QStringLiteral("第%1条 记事 %2").arg(i).arg(DayKey(i * 2)));

    // The first sync of many notes, and the second computer's.
    const SyncReport first = RunSync(a.db(), remote, {});
    if (!Done(first))
        qWarning().noquote() << serverLog();
    QVERIFY(Done(first));
    QCOMPARE(first.uploaded, Notes);
    const SyncReport got = RunSync(b.db(), remote, {});
    QVERIFY(Done(got));
    QCOMPARE(got.downloaded, Notes);
    QCOMPARE(b.texts(), a.texts());
    QCOMPARE(b.stored(DayKey(10)), a.stored(DayKey(10))); // the RTF itself

    // Nothing changed: one request, the listing with the token.
    HookedJournal counted(remote);
    QVERIFY(Done(RunSync(a.db(), counted, {})));
    QCOMPARE(counted.requests, 1);

    // An edit on each side, a conflict, a day emptied.
    a.write(DayKey(0), QStringLiteral("办公室 改的"));
    b.write(DayKey(2), QStringLiteral("家里 改的"));
    a.write(DayKey(4), QStringLiteral("办公室 冲突"));
    b.write(DayKey(4), QStringLiteral("家里 冲突"));
    b.write(DayKey(6), QString());
    b.write(DayKey(1), QStringLiteral("家里 新的"));
    QVERIFY(Done(RunSync(a.db(), remote, {})));
    const SyncReport bRound = RunSync(b.db(), remote, {});
    QVERIFY(Done(bRound));
    QCOMPARE(bRound.conflicts, 1);
    QCOMPARE(bRound.deleted, 1);
    const SyncReport aRound = RunSync(a.db(), remote, {});
    QVERIFY(Done(aRound));
    QCOMPARE(aRound.emptied, 1);
    QCOMPARE(aRound.conflicts, 0);

    const QString both = QStringLiteral("办公室 冲突\n—— 本机修改 (2024-02-12 09:30) ——\n家里 冲突");
    for (const Computer* c : {&a, &b}) {
        QCOMPARE(c->text(DayKey(0)), QStringLiteral("办公室 改的"));
        QCOMPARE(c->text(DayKey(2)), QStringLiteral("家里 改的"));
        QCOMPARE(c->text(DayKey(4)), both);
        QCOMPARE(c->text(DayKey(6)), QString());
        QCOMPARE(c->text(DayKey(1)), QStringLiteral("家里 新的"));
    }
    QCOMPARE(ConflictDays(b.db()), QStringList{DayKey(4)});
    QCOMPARE(a.texts(), b.texts());
    QCOMPARE(ServerTexts(remote), a.texts());
}

// An entry written as a phone app writes it (its own UID and file name) joins
// the day's note, and nothing doubles however often the computers sync.
inline void PhoneEntryJoinsTheDay(RemoteJournal& remote)
{
    Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
    const QString day = QStringLiteral("20240210");
    a.write(day, QStringLiteral("除夕 年夜饭"));
    QVERIFY(Done(RunSync(a.db(), remote, {})));
    QVERIFY(remote.Put(remote.HrefFor(QStringLiteral("3f2a9c1e-phone.ics")),
                       PhoneEntry(QStringLiteral("3f2a9c1e-phone"), day, QStringLiteral("手机 记的 红包")), {})
                .Ok());
    const SyncReport r = RunSync(a.db(), remote, {});
    QVERIFY(Done(r));
    QCOMPARE(r.merged, 1);
    const QString expected = QStringLiteral("除夕 年夜饭\n手机 记的 红包");
    QCOMPARE(a.text(day), expected);
    KeepsTheDay(a, b, remote, day, expected);
}

} // namespace synctest
