// Screenshots of the sync for looking at it by eye; not a test. Saves the
// dialog "同步设置" after a test of the connection, the dialog with a plain
// http address, the main window with a conflict's flag in the calendar and
// the sync's sign, and the conflict's day opened.
//   DORVEL_DIST_DIR=build/dist sync_shots OUTPUT_DIRECTORY
// Run it with LANG, LC_ALL and QT_SCALE_FACTOR as the look wanted.

#include "tests/sync/null_remote.h"
#include "program_fixture.h"

#include "app/sync_parts.h"
#include "app/sync_settings_dialog.h"
#include "notes/note_store.h"
#include "platform/fonts.h"
#include "sync/sync_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

// Answers every discovery the same way, whatever address and credentials arrive: one home set and
// two collections. A test of the connection therefore always fills the collection list, with no
// network involved.
notesync::DiscoveryResult Found(const QUrl&, const notesync::Credentials&, const notesync::ConnectionPolicy&)
{
    notesync::DiscoveryResult found;
    found.homeSet = QUrl(QStringLiteral("https://dav.example.com/cal/alice/"));
    found.collections = {{QUrl(QStringLiteral("https://dav.example.com/cal/alice/notes/")), QStringLiteral("记事"), true},
                         {QUrl(QStringLiteral("https://dav.example.com/cal/alice/journal/")), QStringLiteral("Journal"), true}};
    return found;
}

// Notes are saved as RTF bytes, so plain text goes through a QTextDocument first and the platform
// writer turns the whole document into RTF.
QByteArray Rtf(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return platform::WriteRtf(doc);
}

// Grabs the widget as it is painted at this moment and writes the picture to path, with the format
// taken from the file's suffix. The path is printed so that whoever runs this can collect the
// files.
void Save(QWidget& w, const QString& path)
{
    w.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is made, so that the windows render with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallFontSubstitutions();
    // The first argument is the output directory; without it the pictures go to /tmp.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    // Keeps runs with different looks from overwriting each other. For example, LANG=zh_CN.UTF-8
    // with no QT_SCALE_FACTOR gives the tag "zh_CN_1x". Only the first five characters of LANG are
    // used.
    const QString tag = QStringLiteral("%1_%2x").arg(QString::fromLocal8Bit(qgetenv("LANG")).left(5))
                            .arg(qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR") : "1");

    SyncParts parts;
    parts.server.discover = Found;
    // Creating a collection always reports success and never writes the created URL.
    parts.server.create = [](const QUrl&, const QString&, const notesync::Credentials&, const notesync::ConnectionPolicy&,
                             QUrl*) { return notesync::RemoteResult{}; };
    parts.open = [](const notesync::SyncAccount&, const notesync::Credentials&, const notesync::ConnectionPolicy&) {
        return std::make_unique<NullRemote>();
    };
    // Each sync writes day 20240309 with both sides' text in it. It then marks that day in the
    // sync state and reports it as the one conflict. This is what puts the flag on the calendar.
    // The schema is ensured before Mark so the state table exists.
    parts.sync = [](const QSqlDatabase& db, notesync::RemoteJournal&, const notesync::SyncOptions&) {
        NoteStore(db).Save(QStringLiteral("20240309"),
                           Rtf(QStringLiteral("手机上写的：下午去公园。\n—— 本机修改 (2024-03-03 08:00) ——\n电脑上写的：下午去图书馆。")));
        notesync::EnsureSyncSchema(db);
        notesync::SyncStateTable(db).Mark(QStringLiteral("20240309"));
        notesync::SyncReport r;
        r.conflicts = 1;
        r.conflictDays = {QStringLiteral("20240309")};
        return r;
    };
    parts.desktopSecrets = [] { return std::make_unique<notesync::MemorySecretStore>(); };
    // Installed before any dialog or window is made, so both of them use these parts.
    ProgramSyncParts() = parts;

    {
        TSyncSetFrm dialog({}, {}, parts.server, nullptr);
        dialog.show();
        dialog.edtAddress->setText(QStringLiteral("https://dav.example.com/"));
        dialog.edtUser->setText(QStringLiteral("alice"));
        dialog.edtPassword->setText(QStringLiteral("password"));
        // setText does not emit textEdited, which Qt sends only for user edits. The signal is
        // emitted here so that whatever the dialog ties to editing runs as if the text were typed.
        emit dialog.edtPassword->textEdited(dialog.edtPassword->text());
        dialog.btnTest->click();
        (void)QTest::qWaitFor([&] { return dialog.cbCollection->count() > 0; }, 5000);
        // Gives the dialog time to repaint before the grab.
        QTest::qWait(100);
        Save(dialog, QStringLiteral("%1/sync_dialog_%2.png").arg(out, tag));
        // The second picture tests a plain http address without ticking the insecure choice, to
        // show how the dialog answers it.
        dialog.edtAddress->setText(QStringLiteral("http://dav.example.com/"));
        emit dialog.edtAddress->textEdited(dialog.edtAddress->text());
        dialog.btnTest->click();
        QTest::qWait(100);
        Save(dialog, QStringLiteral("%1/sync_dialog_http_%2.png").arg(out, tag));
    }

    ProgramFixture fx;
    // The clock is fixed, so the times on the sign are the same on every run.
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 3), QTime(8, 0)));
    fx.write(QStringLiteral("Data/FormSize.ini"), "1\r\n750\r\n500\r\n10\r\n20\r\n");
    notesync::SyncAccount account;
    account.serverUrl = QUrl(QStringLiteral("https://dav.example.com/"));
    account.user = QStringLiteral("alice");
    account.collectionUrl = QUrl(QStringLiteral("https://dav.example.com/cal/alice/notes/"));
    // The desktop secret store starts empty on each run, so no password is kept and the program
    // has to ask for one at startup.
    notesync::SaveSyncAccount(fx.tmp.path(), account);
    // Answers the password's QInputDialog and rejects every other modal dialog.
    fx.dialogs.runModal = [](QDialog* d) {
        if (auto* input = qobject_cast<QInputDialog*>(d)) {
            input->setTextValue(QStringLiteral("password"));
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    if (!fx.ok || !fx.StartUp())
        return 1;
    fx.ShowMainWindow();
    (void)QTest::qWaitForWindowExposed(MainFrm);
    (void)QTest::qWaitFor([] { return MainFrm->chnRili->FlaggedDays().contains(9); }, 5000);
    QTest::qWait(200);
    Save(*MainFrm, QStringLiteral("%1/sync_conflict_flag_%2.png").arg(out, tag));
    // Printed next to the file paths, so the sign's text can be read as well as seen.
    std::printf("sign: %s\n", qPrintable(MainFrm->lblSyncSign->toolTip()));
    // Opening the conflict day is what the last picture shows.
    SelectDay(2024, 3, 9);
    QTest::qWait(200);
    Save(*MainFrm, QStringLiteral("%1/sync_conflict_opened_%2.png").arg(out, tag));
    return 0;
}
