// The sync from the main window, with a fake server and sync: "同步设置…"
// and its test of the connection, the password kept in the secret store and
// never in Data/sync.ini, the sign's tooltip and a failure that opens no
// message box, the password asked when none is kept, the day on screen
// reloaded after a sync changed it (not while the user types), the conflicts'
// flags until the day is opened, "关闭同步", and a close that waits 3 s at most.

#include "tests/sync/null_remote.h"
#include "program_fixture.h"

#include "app/sync_parts.h"
#include "app/sync_settings_dialog.h"
#include "notes/note_store.h"
#include "sync/sync_engine.h"
#include "sync/sync_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <atomic>
#include <mutex>

using notesync::RemoteStatus;
using notesync::SyncReport;

namespace {

QByteArray Rtf(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return platform::WriteRtf(doc);
}

// The server and the sync as the test plays them; shared with the sync's thread.
struct FakeWorld {
    // Guards the fields below except runs. discover, open and sync may be called from the sync's
    // thread while the test reads them or sets new syncs.
    std::mutex mutex;
    // Counts discovery calls, so a test can tell whether the dialog sent anything.
    int discovered = 0;
    // The password handed to the most recently opened remote.
    QString lastPassword;
    // What the next syncs do to the database they are given, in turn; then Done.
    QList<std::function<SyncReport(const QSqlDatabase&, const notesync::SyncOptions&)>> syncs;
    // Atomic so that the test's waits can read it without taking the mutex.
    std::atomic<int> runs{0};
};

// The collection that discovery lists first and that setUp saves as the account's collection.
const QString Collection = QStringLiteral("https://dav.example.com/cal/alice/notes/");

} // namespace

class SyncWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test gets a new fixture; cleanup destroys it.
        fx = std::make_unique<ProgramFixture>();
        // A fixed clock makes the time shown in the sign's tooltip known in advance.
        platform::SetNowForTesting(QDateTime(QDate(2024, 3, 3), QTime(8, 0)));
        world = std::make_shared<FakeWorld>();
        secrets = std::make_shared<notesync::MemorySecretStore>();
        SyncParts parts;
        // The lambdas capture their own copy of the shared pointer. The world they use therefore
        // stays alive even after init replaces the test's pointer or the fixture is reset.
        auto w = world;
        parts.server.discover = [w](const QUrl& address, const notesync::Credentials& c, const notesync::ConnectionPolicy&) {
            std::lock_guard lock(w->mutex);
            ++w->discovered;
            notesync::DiscoveryResult found;
            // Any password except "pw" is refused as Unauthorized, with no home set and no
            // collections.
            if (c.password != QLatin1String("pw")) {
                found.result.status = RemoteStatus::Unauthorized;
                return found;
            }
            found.homeSet = QUrl(QStringLiteral("https://dav.example.com/cal/alice/"));
            // An address whose path is /empty/ gets a home set but no collections. This is what
            // makes the dialog offer to create one.
            if (address.path() != QLatin1String("/empty/"))
                found.collections = {{QUrl(Collection), QStringLiteral("记事"), true},
                                     {QUrl(QStringLiteral("https://dav.example.com/cal/alice/events/")), QStringLiteral("日程"), false}};
            return found;
        };
        // The created collection is "dorvel/" resolved against the home set. For example, a home
        // ending in /cal/alice/ gives /cal/alice/dorvel/, which offersToMakeACollection expects to
        // find saved.
        parts.server.create = [](const QUrl& home, const QString&, const notesync::Credentials&,
                                 const notesync::ConnectionPolicy&, QUrl* created) {
            *created = home.resolved(QUrl(QStringLiteral("dorvel/")));
            return notesync::RemoteResult{};
        };
        // Records the password that each opened remote was given, so tests can check which
        // password the program used.
        parts.open = [w](const notesync::SyncAccount&, const notesync::Credentials& c, const notesync::ConnectionPolicy&) {
            std::lock_guard lock(w->mutex);
            w->lastPassword = c.password;
            return std::make_unique<NullRemote>();
        };
        // runs is counted before anything else. The next scripted step is taken under the lock but
        // run outside it, so a slow step does not block the test's access to the world. With no
        // steps left, the sync returns a default-built report.
        parts.sync = [w](const QSqlDatabase& db, notesync::RemoteJournal&, const notesync::SyncOptions& options) {
            ++w->runs;
            std::function<SyncReport(const QSqlDatabase&, const notesync::SyncOptions&)> next;
            {
                std::lock_guard lock(w->mutex);
                if (!w->syncs.isEmpty())
                    next = w->syncs.takeFirst();
            }
            return next ? next(db, options) : SyncReport{};
        };
        auto s = secrets;
        // Each run of the program gets a new Forwarding onto the one store the test keeps. A
        // password written by the program can therefore be read by the test afterwards.
        parts.desktopSecrets = [s] { return std::make_unique<Forwarding>(s); };
        // A short quiet time for the runner. dayOnScreenIsReloadedAndConflictsFlagged waits 300
        // ms, longer than this, before expecting a sync's text to replace the typing.
        parts.timings.quietMs = 200;
        ProgramSyncParts() = parts;
    }
    void cleanup()
    {
        // The fixture ends the program while the fake parts are still installed, and only then are
        // the defaults restored.
        fx.reset();
        ProgramSyncParts() = SyncParts::Default();
    }

    void dialogSetsSyncUpAndKeepsThePasswordOutOfTheFile();
    void plainHttpNeedsTheExplicitChoice();
    void offersToMakeACollection();
    void failureShowsOnTheSignOnly();
    void passwordIsAskedWhenNoneIsKept();
    void dayOnScreenIsReloadedAndConflictsFlagged();
    void turningOffForgetsThePassword();
    void closeWaitsThreeSecondsAtMost();
    void endingAtOnceWithChangesIsSafe();

private:
    // The desktop's store, kept by the test across the program's runs.
    class Forwarding : public notesync::SecretStore {
    public:
        // Every call goes to the store shared with the test.
        explicit Forwarding(std::shared_ptr<notesync::MemorySecretStore> s) : FS(std::move(s)) {}
        Status Read(const QString& k, QString& v, QString* e) override { return FS->Read(k, v, e); }
        Status Write(const QString& k, const QString& v, QString* e) override { return FS->Write(k, v, e); }
        Status Remove(const QString& k, QString* e) override { return FS->Remove(k, e); }

    private:
        std::shared_ptr<notesync::MemorySecretStore> FS;
    };

    // Returns false if the fixture failed, startup failed, or the window never became exposed.
    bool start()
    {
        fx->write("Data/FormSize.ini", "1\r\n750\r\n500\r\n10\r\n20\r\n");
        if (!fx->ok || !fx->StartUp())
            return false;
        fx->ShowMainWindow();
        return QTest::qWaitForWindowExposed(MainFrm);
    }
    // Sync set up as the dialog leaves it, before the program starts.
    void setUp(const QString& password)
    {
        notesync::SyncAccount a;
        a.serverUrl = QUrl(QStringLiteral("https://dav.example.com/"));
        a.user = QStringLiteral("alice");
        a.collectionUrl = QUrl(Collection);
        QVERIFY(notesync::SaveSyncAccount(fx->tmp.path(), a));
        // With an empty password nothing is kept, so the program has to ask. The key is built from
        // user and collection, just as the tests build it when they read the store back.
        if (!password.isEmpty())
            secrets->Write(notesync::SecretKey(a.user, Collection), password);
    }
    QString signTip() const { return MainFrm->lblSyncSign->toolTip(); }
    // The count alone is not enough, because it rises as soon as a sync begins. The runner must
    // also have stopped running, so that the report has reached the sign and the calendar.
    bool waitForRuns(int n) { return QTest::qWaitFor([&] { return world->runs >= n && !MainFrm->FSyncRunner->State().running; }, 5000); }

    std::unique_ptr<ProgramFixture> fx;
    std::shared_ptr<FakeWorld> world;
    std::shared_ptr<notesync::MemorySecretStore> secrets;
};

void SyncWindowTest::dialogSetsSyncUpAndKeepsThePasswordOutOfTheFile()
{
    QVERIFY(start());
    QVERIFY(MainFrm->popSysset->actions().contains(MainFrm->N_SyncSettings));
    QVERIFY(MainFrm->popSysset->actions().contains(MainFrm->N_SyncNow));
    QCOMPARE(MainFrm->N_SyncSettings->text(), QStringLiteral("同步设置…"));
    // Before any account exists, sync-now is disabled and the sign is hidden.
    QVERIFY(!MainFrm->N_SyncNow->isEnabled());
    QVERIFY(!MainFrm->lblSyncSign->isVisible());

    QString said, wrongSaid;
    bool okBeforeTest = true;
    // Drives the dialog inside its modal run: first a wrong password, then the right one, then OK.
    // What the dialog showed is captured here and checked after trigger returns.
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* frm = qobject_cast<TSyncSetFrm*>(d);
        if (!frm)
            return int(QDialog::Rejected);
        frm->edtAddress->setText(QStringLiteral("dav.example.com"));
        frm->edtUser->setText(QStringLiteral("alice"));
        frm->edtPassword->setText(QStringLiteral("wrong"));
        emit frm->edtPassword->textEdited(frm->edtPassword->text());
        // OK stays disabled until a test of the connection has succeeded.
        okBeforeTest = frm->btnOk->isEnabled();
        frm->btnTest->click();
        (void)QTest::qWaitFor([&] { return frm->btnTest->isEnabled(); }, 5000);
        wrongSaid = frm->lblResult->text();
        frm->edtPassword->setText(QStringLiteral("pw"));
        frm->btnTest->click();
        (void)QTest::qWaitFor([&] { return frm->cbCollection->count() > 0; }, 5000);
        said = frm->lblResult->text();
        frm->btnOk->click();
        // Returned the way exec would return it, so the program reacts to OK.
        return frm->result();
    };
    MainFrm->N_SyncSettings->trigger();
    QVERIFY(!okBeforeTest);
    QVERIFY2(wrongSaid.startsWith(QStringLiteral("密码：")), qPrintable(wrongSaid));
    QVERIFY2(said.startsWith(QStringLiteral("连接成功")), qPrintable(said));

    const QByteArray file = fx->read(QStringLiteral("Data/sync.ini"));
    QVERIFY(file.contains(Collection.toUtf8()));
    // Neither password may appear in the file in any of the forms a line could hold it.
    QVERIFY(!file.contains("pw\n") && !file.contains("=pw") && !file.contains("wrong"));
    QString kept;
    QCOMPARE(secrets->Read(notesync::SecretKey(QStringLiteral("alice"), Collection), kept), notesync::SecretStore::Status::Ok);
    QCOMPARE(kept, QStringLiteral("pw"));

    // Saving the account starts a first sync by itself, using the password from the store.
    QVERIFY(waitForRuns(1));
    QCOMPARE(world->lastPassword, QStringLiteral("pw"));
    QVERIFY(MainFrm->lblSyncSign->isVisible());
    QVERIFY2(signTip().startsWith(QStringLiteral("上次成功同步：2024-03-03 08:00")), qPrintable(signTip()));
    QVERIFY(MainFrm->N_SyncNow->isEnabled());
    MainFrm->N_SyncNow->trigger();
    QVERIFY(waitForRuns(2));
    // No dialog was opened by the syncs.
    QVERIFY(fx->dialogs.shown.isEmpty());
}

void SyncWindowTest::plainHttpNeedsTheExplicitChoice()
{
    QVERIFY(start());
    bool shownBefore = false, shownForLoopback = true;
    int discoveredBefore = -1;
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* frm = qobject_cast<TSyncSetFrm*>(d);
        if (!frm)
            return int(QDialog::Rejected);
        frm->edtUser->setText(QStringLiteral("alice"));
        frm->edtPassword->setText(QStringLiteral("pw"));
        frm->edtAddress->setText(QStringLiteral("http://127.0.0.1:5232/"));
        emit frm->edtAddress->textEdited(frm->edtAddress->text());
        // A loopback address over http does not bring up the insecure choice; a remote http
        // address does.
        shownForLoopback = !frm->chkInsecure->isHidden();
        frm->edtAddress->setText(QStringLiteral("http://dav.example.com/"));
        emit frm->edtAddress->textEdited(frm->edtAddress->text());
        shownBefore = !frm->chkInsecure->isHidden();
        frm->btnTest->click(); // refused without the choice: nothing sent
        // Read right after the refused click. A value of 0 shows that no discovery was sent
        // without the choice.
        discoveredBefore = world->discovered;
        frm->chkInsecure->setChecked(true);
        frm->btnTest->click();
        (void)QTest::qWaitFor([&] { return frm->cbCollection->count() > 0; }, 5000);
        frm->btnOk->click();
        return frm->result();
    };
    MainFrm->N_SyncSettings->trigger();
    QVERIFY(!shownForLoopback);
    QVERIFY(shownBefore);
    QCOMPARE(discoveredBefore, 0);
    QCOMPARE(world->discovered, 1);
    // The ticked choice is saved with the account.
    QVERIFY(notesync::LoadSyncAccount(fx->tmp.path()).allowInsecure);
}

void SyncWindowTest::offersToMakeACollection()
{
    QVERIFY(start());
    QString said, made;
    bool createEnabled = false;
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* frm = qobject_cast<TSyncSetFrm*>(d);
        if (!frm)
            return int(QDialog::Rejected);
        // The /empty/ path makes discovery return no collections.
        frm->edtAddress->setText(QStringLiteral("https://dav.example.com/empty/"));
        frm->edtUser->setText(QStringLiteral("alice"));
        frm->edtPassword->setText(QStringLiteral("pw"));
        emit frm->edtPassword->textEdited(frm->edtPassword->text());
        frm->btnTest->click();
        (void)QTest::qWaitFor([&] { return frm->btnCreate->isEnabled(); }, 5000);
        said = frm->lblResult->text();
        createEnabled = frm->btnCreate->isEnabled();
        frm->btnCreate->click();
        (void)QTest::qWaitFor([&] { return frm->cbCollection->count() > 0; }, 5000);
        made = frm->cbCollection->currentText();
        frm->btnOk->click();
        return frm->result();
    };
    MainFrm->N_SyncSettings->trigger();
    QVERIFY2(said.contains(QStringLiteral("可以新建“Dorvel记事”")), qPrintable(said));
    QVERIFY(createEnabled);
    QVERIFY(made.startsWith(QStringLiteral("Dorvel记事")));
    // The created URL, built by the fake create, becomes the account's collection.
    QCOMPARE(notesync::LoadSyncAccount(fx->tmp.path()).collectionUrl,
             QUrl(QStringLiteral("https://dav.example.com/cal/alice/dorvel/")));
}

void SyncWindowTest::failureShowsOnTheSignOnly()
{
    setUp(QStringLiteral("pw"));
    // Only the first sync fails. The second has no script, so it gets a default report, and the
    // sign is expected to read as a success.
    world->syncs = {[](const QSqlDatabase&, const notesync::SyncOptions&) {
        SyncReport r;
        r.outcome = SyncReport::Outcome::Failed;
        r.failure = RemoteStatus::ServerError;
        r.error = QStringLiteral("服务器出错（500）");
        return r;
    }};
    QVERIFY(start());
    QVERIFY(waitForRuns(1));
    // The report's error text follows the failure prefix in the tooltip.
    QCOMPARE(signTip(), QStringLiteral("同步失败：服务器出错（500）"));
    // A failure shows on the sign only, with no message box.
    QVERIFY(fx->dialogs.shown.isEmpty());
    // A click on the sign syncs now.
    QTest::mouseClick(MainFrm->lblSyncSign, Qt::LeftButton);
    QVERIFY(waitForRuns(2));
    QVERIFY2(signTip().startsWith(QStringLiteral("上次成功同步：")), qPrintable(signTip()));
}

void SyncWindowTest::passwordIsAskedWhenNoneIsKept()
{
    setUp(QString());
    int asked = 0;
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* input = qobject_cast<QInputDialog*>(d);
        if (!input)
            return int(QDialog::Rejected);
        ++asked;
        input->setTextValue(QStringLiteral("pw"));
        return int(QDialog::Accepted);
    };
    QVERIFY(start());
    // Asked exactly once at startup, because the store holds no password.
    QVERIFY(QTest::qWaitFor([&] { return asked == 1; }, 5000));
    QVERIFY(waitForRuns(1));
    QCOMPARE(world->lastPassword, QStringLiteral("pw"));
    QString kept;
    // The answer that was typed in is kept in the store.
    QCOMPARE(secrets->Read(notesync::SecretKey(QStringLiteral("alice"), Collection), kept), notesync::SecretStore::Status::Ok);

    // The server refuses it later: the sign says so and asks on a click, not by itself.
    world->syncs = {[](const QSqlDatabase&, const notesync::SyncOptions&) {
        SyncReport r;
        r.outcome = SyncReport::Outcome::Failed;
        r.failure = RemoteStatus::Unauthorized;
        return r;
    }};
    MainFrm->N_SyncNow->trigger();
    // An Unauthorized failure only sets needsPassword; the program does not ask by itself.
    QVERIFY(QTest::qWaitFor([&] { return MainFrm->FSyncRunner->State().needsPassword; }, 5000));
    QCOMPARE(asked, 1);
    QVERIFY(signTip().startsWith(QStringLiteral("同步需要密码：")));
    QTest::mouseClick(MainFrm->lblSyncSign, Qt::LeftButton);
    // The click on the sign asks at once, because runModal answers synchronously.
    QCOMPARE(asked, 2);
    // The third run uses the new password and clears needsPassword.
    QVERIFY(waitForRuns(3));
    QVERIFY(!MainFrm->FSyncRunner->State().needsPassword);
}

void SyncWindowTest::dayOnScreenIsReloadedAndConflictsFlagged()
{
    setUp(QStringLiteral("pw"));
    QVERIFY(start());
    QVERIFY(waitForRuns(1));
    SelectDay(2024, 3, 5);
    // The typing leaves the editor changed, which a sync must not overwrite.
    QTest::keyClicks(MainFrm->rdtAbc, "typed here");
    // A sync that brings another text for the day on screen and marks a conflict on the 9th.
    const auto arrives = [](const QString& text) {
        return [text](const QSqlDatabase& db, const notesync::SyncOptions&) {
            NoteStore(db).Save(QStringLiteral("20240305"), Rtf(text));
            notesync::EnsureSyncSchema(db);
            NoteStore(db).Save(QStringLiteral("20240309"), Rtf(QStringLiteral("both")));
            notesync::SyncStateTable(db).Mark(QStringLiteral("20240309"));
            SyncReport r;
            r.downloaded = 1;
            r.conflicts = 1;
            r.conflictDays = {QStringLiteral("20240309")};
            return r;
        };
    };
    // While the user types, the editor keeps what they typed.
    world->syncs = {arrives(QStringLiteral("from the phone"))};
    // Runs within the quiet time after typing, so the editor keeps the typed text while the
    // conflict flag still appears.
    MainFrm->FSyncRunner->SyncNow();
    QVERIFY(waitForRuns(2));
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("typed here"));
    QCOMPARE(MainFrm->chnRili->FlaggedDays(), (QSet<int>{9}));
    // Once the typing has paused, a sync's text shows.
    QTest::qWait(300);
    world->syncs = {arrives(QStringLiteral("from the phone, later"))};
    MainFrm->FSyncRunner->SyncNow();
    QVERIFY(waitForRuns(3));
    // The reload can come after the run has ended, so this waits for it.
    QVERIFY(QTest::qWaitFor([] { return MainFrm->rdtAbc->toPlainText() == QStringLiteral("from the phone, later"); }, 3000));
    // Text loaded from a sync does not count as an unsaved edit.
    QVERIFY(!MainFrm->rdtAbc->document()->isModified());
    // Another month and back: the flag is still there.
    SelectDay(2024, 4, 9);
    QVERIFY(MainFrm->chnRili->FlaggedDays().isEmpty());
    SelectDay(2024, 3, 5);
    QCOMPARE(MainFrm->chnRili->FlaggedDays(), (QSet<int>{9}));
    // Opening the day takes its flag away, for good.
    SelectDay(2024, 3, 9);
    QVERIFY(MainFrm->chnRili->FlaggedDays().isEmpty());
    // Opening the day also removes the conflict from the database, so the flag does not return.
    QVERIFY(notesync::ConflictDays(DM->AdoCon()).isEmpty());
}

void SyncWindowTest::turningOffForgetsThePassword()
{
    setUp(QStringLiteral("pw"));
    QVERIFY(start());
    QVERIFY(waitForRuns(1));
    bool offEnabled = false;
    fx->dialogs.runModal = [&](QDialog* d) {
        auto* frm = qobject_cast<TSyncSetFrm*>(d);
        if (!frm)
            return int(QDialog::Rejected);
        // Turning off is enabled only when sync is set up.
        offEnabled = frm->btnTurnOff->isEnabled();
        frm->btnTurnOff->click();
        return frm->result();
    };
    MainFrm->N_SyncSettings->trigger();
    QVERIFY(offEnabled);
    // The account is disabled but keeps the user, while the password is removed from the store.
    QVERIFY(!notesync::LoadSyncAccount(fx->tmp.path()).Enabled());
    QCOMPARE(notesync::LoadSyncAccount(fx->tmp.path()).user, QStringLiteral("alice"));
    QString kept;
    QCOMPARE(secrets->Read(notesync::SecretKey(QStringLiteral("alice"), Collection), kept), notesync::SecretStore::Status::NotFound);
    QVERIFY(!MainFrm->lblSyncSign->isVisible());
    QVERIFY(!MainFrm->N_SyncNow->isEnabled());
    // With sync off, SyncNow starts no run, so the count stays at 1.
    MainFrm->FSyncRunner->SyncNow();
    QTest::qWait(200);
    QCOMPARE(world->runs.load(), 1);
}

void SyncWindowTest::closeWaitsThreeSecondsAtMost()
{
    setUp(QStringLiteral("pw"));
    QVERIFY(start());
    QVERIFY(waitForRuns(1));
    std::atomic<bool> sawCancel{false};
    // Polls the cancel flag every 10 ms, up to 1000 times, which is about ten seconds if never
    // cancelled.
    world->syncs = {[&sawCancel](const QSqlDatabase&, const notesync::SyncOptions& options) {
        for (int i = 0; i < 1000 && !options.cancel->load(); ++i)
            QThread::msleep(10);
        sawCancel = options.cancel->load();
        SyncReport r;
        r.outcome = SyncReport::Outcome::Cancelled;
        return r;
    }};
    SelectDay(2024, 3, 5);
    // Leaves unsaved typing, which the close must still store.
    QTest::keyClicks(MainFrm->rdtAbc, "x");
    QElapsedTimer t;
    t.start();
    // The close has to cancel the running sync and wait no more than three seconds for it.
    MainFrm->img_close_highlightClick();
    // Three seconds, and slack for a loaded machine; the sync itself would take ten.
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(sawCancel);
    // The typed text was stored even though the sync was cancelled.
    QCOMPARE(fx->storedText(QStringLiteral("20240305")), QStringLiteral("x"));
}

void SyncWindowTest::endingAtOnceWithChangesIsSafe()
{
    setUp(QStringLiteral("pw"));
    QVERIFY(start());
    QVERIFY(waitForRuns(1));
    SelectDay(2024, 3, 5);
    QTest::keyClicks(MainFrm->rdtAbc, "y");
    // "退出程序" ends without the close: the window goes with a change unsynced.
    fx->ShutDown();
    QCOMPARE(world->runs.load(), 2);
}

QTEST_MAIN(SyncWindowTest)
#include "sync_window_test.moc"
