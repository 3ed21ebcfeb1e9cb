// The sync against a real Radicale on 127.0.0.1, with two program directories
// standing for two computers: the first sync of many notes, edits both ways,
// a conflict, a day emptied, an entry a phone app wrote, a 412 race, a refused
// sync token, the server stopped half-way, a proxy that cuts and fails
// answers, and the sync's process killed half-way.

#include "tests/sync/hooked_journal.h"
#include "tests/sync/fault_proxy.h"
#include "tests/sync/radicale_server.h"
#include "tests/sync/sync_scenarios.h"
#include "tests/sync/two_computers.h"

#include "notes/note_connection.h"
#include "notes/note_export.h"
#include "notes/note_journal.h"
#include "platform/clock.h"
#include "sync/caldav.h"
#include "sync/journal_mapping.h"
#include "sync/sync_engine.h"
#include "sync/sync_state.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <functional>
#include <unistd.h>

using namespace notesync;
using namespace synctest;

namespace {

const Credentials Alice{QStringLiteral("alice"), QStringLiteral("secret")};

// The child process: one sync of the database at argv[2] with the collection
// at argv[3], killing itself right after the answer to request argv[4] came
// (before the sync could write down what it did).
int RunChild(const QStringList& args)
{
    notes::OwnConnection db(args.value(2), notes::OwnConnection::Mode::ReadWrite);
    if (!db.Ok())
        return 3;
    const auto remote = OpenCollection(QUrl(args.value(3)), Alice, Quick());
    HookedJournal hooked(*remote);
    const int killAfter = args.value(4).toInt();
    hooked.after = [&](int index, const char*, const RemoteResult&) {
        if (index == killAfter)
            ::kill(::getpid(), SIGKILL);
    };
    const SyncReport r = RunSync(db.Db(), hooked, {});
    qWarning() << "child: sync ended after" << hooked.requests << "requests:" << int(r.outcome) << r.error;
    return r.outcome == SyncReport::Outcome::Done ? 0 : 1;
}

} // namespace

class SyncRadicaleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoComputers();
    void phoneEntry();
    void ourUidUnderAnotherName_data();
    void ourUidUnderAnotherName();
    void exportedJournalsUpload();
    void raceOnANewDay();
    void refusedToken();
    void serverStoppedHalfWay();
    void faultyAnswers_data();
    void faultyAnswers();
    void killedHalfWay();

private:
    QUrl NewCollection();

    std::unique_ptr<synctest::RadicaleServer> FServer;
};

QUrl SyncRadicaleTest::NewCollection()
{
    static int n = 0;
    QUrl created;
    const RemoteResult r = CreateJournalCollection(FServer->UserUrl(QStringLiteral("alice")),
                                                   QStringLiteral("记事%1").arg(++n), Alice, Quick(), &created);
    if (!r.Ok())
        qWarning() << r.message;
    return created;
}

void SyncRadicaleTest::initTestCase()
{
    platform::SetNowForTesting(QDateTime(QDate(2024, 2, 12), QTime(9, 30)));
    FServer = std::make_unique<synctest::RadicaleServer>();
    QVERIFY2(FServer->Start(), qPrintable(FServer->Error()));
}

void SyncRadicaleTest::twoComputers()
{
    const QUrl collection = NewCollection();
    QVERIFY(collection.isValid());
    const auto remote = OpenCollection(collection, Alice, Quick());
    TwoComputers(*remote, [this] { return FServer->Log().right(3000); });
}

void SyncRadicaleTest::phoneEntry()
{
    const auto remote = OpenCollection(NewCollection(), Alice, Quick());
    PhoneEntryJoinsTheDay(*remote);
}

void SyncRadicaleTest::ourUidUnderAnotherName_data()
{
    // The day's journal (our UID) under another file name, as an earlier
    // program directory or a client that copied it left it. The server refuses
    // a second resource with that UID: that resource is the day's.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("there");    // its text
    QTest::addColumn<bool>("listedBefore"); // listed by an earlier sync, when the day had no note here
    QTest::addColumn<QString>("expected");
    const QString here = QStringLiteral("本机 写的");
    const QString both = QStringLiteral("服务器上 早先的\n—— 本机修改 (2024-02-12 09:30) ——\n本机 写的");
    QTest::newRow("another name") << QStringLiteral("copied-20240215.ics") << QStringLiteral("服务器上 早先的")
                                  << false << both;
    QTest::newRow("named by its UID") << QStringLiteral("note-20240215@dorvel-calendar.ics")
                                      << QStringLiteral("服务器上 早先的") << false << both;
    QTest::newRow("emptied there, unchanged since the last sync")
        << QStringLiteral("copied-20240215.ics") << QString() << true << here;
}

void SyncRadicaleTest::ourUidUnderAnotherName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, there);
    QFETCH(bool, listedBefore);
    QFETCH(QString, expected);
    const auto remote = OpenCollection(NewCollection(), Alice, Quick());
    Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
    const QString day = QStringLiteral("20240215");
    const QString elsewhere = remote->HrefFor(fileName);
    QVERIFY(remote->Put(elsewhere, JournalResource(day, there.isEmpty() ? QByteArray() : Note(there)), {}).Ok());
    if (listedBefore)
        QVERIFY(Done(RunSync(a.db(), *remote, {})));
    a.write(day, QStringLiteral("本机 写的"));
    const SyncReport r = RunSync(a.db(), *remote, {});
    QVERIFY(Done(r));
    QCOMPARE(r.uploaded, 1);
    QCOMPARE(a.text(day), expected);
    KeepsTheDay(a, b, *remote, day, expected);
    // Settled: the next sync is the listing alone.
    HookedJournal counted(*remote);
    QVERIFY(Done(RunSync(a.db(), counted, {})));
    QCOMPARE(counted.requests, 1);
}

void SyncRadicaleTest::exportedJournalsUpload()
{
    // The journals of an exported .ics, each PUT as a resource of its own (as a
    // user uploads them with another client), are taken by the server and
    // reach another computer as the very notes exported.
    const auto remote = OpenCollection(NewCollection(), Alice, Quick());
    Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
    QVERIFY(a.store().Save(QStringLiteral("20240210"), Note(QStringLiteral("除夕 年夜饭"))));
    QVERIFY(a.store().Save(QStringLiteral("20240211"), QByteArray("{\\rtf1\\ansi \\b 粗体\\b0 正文\\par}")));
    const QString path = a.dir.filePath(QStringLiteral("notes.ics"));
    const notes::ExportResult exported = notes::ExportNotes(a.db(), notes::ExportFormat::Ics, {}, {}, path);
    QVERIFY2(exported.ok, qPrintable(exported.error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const notes::ical::Component calendar(icalparser_parse_string(file.readAll().constData()));
    QVERIFY(calendar);
    int put = 0;
    for (icalcomponent* j = icalcomponent_get_first_component(calendar.get(), ICAL_VJOURNAL_COMPONENT); j;
         j = icalcomponent_get_next_component(calendar.get(), ICAL_VJOURNAL_COMPONENT)) {
        notes::ical::Component one(icalcomponent_new_vcalendar());
        icalcomponent_add_property(one.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(one.get(), icalproperty_new_prodid("-//Test//upload//EN"));
        icalcomponent_add_component(one.get(), icalcomponent_new_clone(j));
        const notes::ical::String text(icalcomponent_as_ical_string_r(one.get()));
        const QString day = NoteStore::DayKey(notes::JournalDay(j));
        const RemoteResult r = remote->Put(remote->HrefFor(JournalFileName(day)), QByteArray(text.get()), {});
        QVERIFY2(r.Ok(), qPrintable(QStringLiteral("%1: HTTP %2 %3").arg(day).arg(r.httpStatus).arg(r.message)));
        ++put;
    }
    QCOMPARE(put, 2);
    const SyncReport r = RunSync(b.db(), *remote, {});
    QVERIFY(Done(r));
    QCOMPARE(r.downloaded, 2);
    for (const QString& day : {QStringLiteral("20240210"), QStringLiteral("20240211")})
        QCOMPARE(b.stored(day), a.stored(day));
}

void SyncRadicaleTest::raceOnANewDay()
{
    // Both computers create the day; the other's PUT lands just before ours.
    const auto remote = OpenCollection(NewCollection(), Alice, Quick());
    Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
    const QString day = QStringLiteral("20240301");
    a.write(day, QStringLiteral("办公室 写的"));
    b.write(day, QStringLiteral("家里 写的"));
    HookedJournal hooked(*remote);
    bool raced = false;
    hooked.before = [&](int, const char* name) {
        if (!raced && qstrcmp(name, "put") == 0) {
            raced = true;
            QVERIFY(Done(RunSync(b.db(), *remote, {})));
        }
    };
    const SyncReport r = RunSync(a.db(), hooked, {});
    QVERIFY(Done(r));
    QVERIFY(raced);
    QCOMPARE(r.conflicts, 1);
    QVERIFY(Done(RunSync(b.db(), *remote, {})));
    const QString both = QStringLiteral("家里 写的\n—— 本机修改 (2024-02-12 09:30) ——\n办公室 写的");
    QCOMPARE(a.text(day), both);
    QCOMPARE(b.text(day), both);
    QCOMPARE(ServerTexts(*remote), (QMap<QString, QString>{{day, both}}));
}

void SyncRadicaleTest::refusedToken()
{
    const auto remote = OpenCollection(NewCollection(), Alice, Quick());
    Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
    a.write(QStringLiteral("20240401"), QStringLiteral("一 号"));
    QVERIFY(Done(RunSync(a.db(), *remote, {})));
    b.write(QStringLiteral("20240402"), QStringLiteral("二 号"));
    QVERIFY(Done(RunSync(b.db(), *remote, {})));
    // A token the server no longer knows (a collection restored from a backup, say).
    QVERIFY(SyncStateTable(a.db()).SetMeta(MetaSyncToken(), QStringLiteral("http://radicale.org/ns/sync/0000")));
    HookedJournal hooked(*remote);
    const SyncReport r = RunSync(a.db(), hooked, {});
    QVERIFY(Done(r));
    QCOMPARE(r.downloaded, 1);
    QCOMPARE(r.uploaded, 0);
    QCOMPARE(a.text(QStringLiteral("20240402")), QStringLiteral("二 号"));
    HookedJournal again(*remote);
    QVERIFY(Done(RunSync(a.db(), again, {})));
    QCOMPARE(again.requests, 1);
}

void SyncRadicaleTest::serverStoppedHalfWay()
{
    const QUrl collection = NewCollection();
    const auto remote = OpenCollection(collection, Alice, Quick());
    Computer a(QStringLiteral("a"));
    for (int i = 0; i < 12; ++i)
        a.write(DayKey(i), QStringLiteral("记事 %1").arg(i));
    HookedJournal hooked(*remote);
    hooked.before = [&](int index, const char*) {
        if (index == 6)
            FServer->Stop();
    };
    const SyncReport broken = RunSync(a.db(), hooked, {});
    QCOMPARE(int(broken.outcome), int(SyncReport::Outcome::Failed));
    QCOMPARE(broken.failure, RemoteStatus::NetworkError);
    QVERIFY(!broken.error.isEmpty());
    QVERIFY(broken.uploaded > 0 && broken.uploaded < 12);
    QVERIFY2(FServer->Start(), qPrintable(FServer->Error()));
    const SyncReport r = RunSync(a.db(), *remote, {});
    QVERIFY(Done(r));
    QCOMPARE(broken.uploaded + r.uploaded, 12);
    QCOMPARE(ServerTexts(*remote), a.texts());
}

void SyncRadicaleTest::faultyAnswers_data()
{
    // From the request given on: the fetch of the other computer's notes
    // (request 1), or the uploads (from request 4).
    QTest::addColumn<synctest::FaultProxy::Mode>("mode");
    QTest::addColumn<int>("passFirst");
    QTest::newRow("fetch cut short") << synctest::FaultProxy::Mode::TruncateBody << 1;
    QTest::newRow("fetch stalled") << synctest::FaultProxy::Mode::Stall << 1;
    QTest::newRow("upload answered 500") << synctest::FaultProxy::Mode::Answer500 << 4;
    QTest::newRow("upload dropped") << synctest::FaultProxy::Mode::Drop << 4;
}

void SyncRadicaleTest::faultyAnswers()
{
    // The second computer syncs through a proxy that misbehaves: the sync
    // fails, keeps what it has, and completes later.
    QFETCH(synctest::FaultProxy::Mode, mode);
    QFETCH(int, passFirst);
    const QUrl collection = NewCollection();
    const auto direct = OpenCollection(collection, Alice, Quick());
    Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
    for (int i = 0; i < 6; ++i)
        a.write(DayKey(i), QStringLiteral("记事 %1").arg(i));
    QVERIFY(Done(RunSync(a.db(), *direct, {})));
    for (int i = 0; i < 6; ++i)
        b.write(DayKey(i + 100), QStringLiteral("家里 %1").arg(i));

    synctest::FaultProxy proxy(FServer->Port());
    QVERIFY(proxy.Start());
    QUrl viaProxy = collection;
    viaProxy.setPort(proxy.Port());
    ConnectionPolicy policy = Quick();
    policy.timeoutMs = 1500;
    const auto remote = OpenCollection(viaProxy, Alice, policy);
    proxy.SetMode(mode, passFirst);
    const SyncReport broken = RunSync(b.db(), *remote, {});
    QCOMPARE(int(broken.outcome), int(SyncReport::Outcome::Failed));
    QVERIFY(!broken.error.isEmpty());
    proxy.SetMode(synctest::FaultProxy::Mode::PassThrough);
    QVERIFY(Done(RunSync(b.db(), *remote, {})));
    QVERIFY(Done(RunSync(a.db(), *direct, {})));
    QCOMPARE(b.texts().size(), 12);
    QCOMPARE(a.texts(), b.texts());
    QCOMPARE(ServerTexts(*direct), a.texts());
}

void SyncRadicaleTest::killedHalfWay()
{
    // Killed right after the answer to request n came, before the sync wrote
    // down what it did: after the fetch, after the upload of a conflict, after
    // another upload, after the last request (the phone's entry deleted). The next sync completes
    // with nothing lost or doubled.
    for (const int killAfter : {1, 2, 5, 8}) {
        const QUrl collection = NewCollection();
        const auto remote = OpenCollection(collection, Alice, Quick());
        Computer a(QStringLiteral("a")), b(QStringLiteral("b"));
        for (int i = 0; i < 4; ++i)
            b.write(DayKey(i), QStringLiteral("家里 %1").arg(i));
        QVERIFY(Done(RunSync(b.db(), *remote, {})));
        for (int i = 2; i < 8; ++i)
            a.write(DayKey(i), QStringLiteral("办公室 %1").arg(i));
        QVERIFY(remote->Put(remote->HrefFor(QStringLiteral("phone.ics")),
                            PhoneEntry(QStringLiteral("phone"), DayKey(5), QStringLiteral("手机 记的")), {})
                    .Ok());
        const QString path = a.dbPath();
        a.close();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), path, collection.toString(), QString::number(killAfter)});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("exit %1: %2").arg(child.exitCode()).arg(QString::fromUtf8(child.readAllStandardError()))));
        QVERIFY(a.reopen());
        QVERIFY(Done(RunSync(a.db(), *remote, {})));
        QVERIFY(Done(RunSync(b.db(), *remote, {})));
        QVERIFY(Done(RunSync(a.db(), *remote, {})));
        const QMap<QString, QString> texts = a.texts();
        QCOMPARE(texts.size(), 8);
        QCOMPARE(texts.value(DayKey(0)), QStringLiteral("家里 0"));
        QCOMPARE(texts.value(DayKey(2)),
                 QStringLiteral("家里 2\n—— 本机修改 (2024-02-12 09:30) ——\n办公室 2"));
        QCOMPARE(texts.value(DayKey(5)), QStringLiteral("办公室 5\n手机 记的"));
        QCOMPARE(texts.value(DayKey(7)), QStringLiteral("办公室 7"));
        QCOMPARE(b.texts(), texts);
        QCOMPARE(ServerTexts(*remote), texts);
    }
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child")) {
        platform::SetNowForTesting(QDateTime(QDate(2024, 2, 12), QTime(9, 30)));
        return RunChild(args);
    }
    SyncRadicaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sync_radicale_test.moc"
