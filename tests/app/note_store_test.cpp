// The day notes: when rows are made and updated, what a load reads, and what
// happens when the table is missing.

#include "program_fixture.h"

#include "notes/note_store.h"
#include "calendar/chn_calendar_picker.h"
#include "lunar/date_time.h"
#include "platform/rtf.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>
#include <QTextDocument>
#include <QKeyEvent>
#include <QTextEdit>

namespace {
// Types text key by key, as a user would; QTest::keyClicks takes Latin-1 only.
void typeText(QWidget* w, const QString& text)
{
    // Each character is sent as a press and a release with key code 0 and the character as the
    // event text, so the editor inserts it the way typed text is inserted.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Counts the rows stored under one day key through the fixture's own connection.
int rowCount(const ProgramFixture& fx, const QString& key)
{
    return fx.query(QStringLiteral("select count(*) from UserCon where conIndex = '%1'").arg(key)).value(0).toInt();
}

} // namespace

// init pins the clock to 2024-03-03 08:00, so the main window opens on that day and typing without
// selecting a day goes to key 20240303.
class NoteStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void viewingADayCreatesNoRow();
    void firstKeystrokeInsertsThenUpdates();
    void clearingKeepsTheRow();
    void typingThenSelectingAnotherDayStoresUnderTheFirst();
    void plainTextRowLoadsAsText();
    void leapDayKey();
    void firstOfSeveralRowsIsReadAndUpdated();
    void missingTableFailsEveryLoadAndSavesSilently();
    void badKeysAreRefused();
    void shortLockWaitIsForTheSaveOnly();
    void notePageZeroSavesOnlyOnClose();

private:
    std::unique_ptr<ProgramFixture> fx;
    bool start(int notePage = 1);
};

void NoteStoreTest::init()
{
    fx.reset();
    fx = std::make_unique<ProgramFixture>();
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 3), QTime(8, 0)));
}

// notePage becomes the first line of FormSize.ini; the window opens at 750 x 500 at (0, 0). Page 0
// changes when the note is saved, as the last test shows.
bool NoteStoreTest::start(int notePage)
{
    fx->write("Data/FormSize.ini", QStringLiteral("%1\r\n750\r\n500\r\n0\r\n0\r\n").arg(notePage).toLatin1());
    if (!fx->ok || !fx->StartUp())
        return false;
    fx->ShowMainWindow();
    return true;
}

void NoteStoreTest::viewingADayCreatesNoRow()
{
    QVERIFY(start());
    QVERIFY(MainFrm->rdtAbc->document()->isEmpty());
    SelectDay(2024, 3, 4);
    SelectDay(2024, 3, 3);
    // Viewing days stores nothing; only typing makes a row.
    QCOMPARE(fx->query("select count(*) from UserCon").value(0).toInt(), 0);
    QVERIFY(MainFrm->NoteReady);
    QVERIFY(fx->dialogs.shown.isEmpty());
}

void NoteStoreTest::firstKeystrokeInsertsThenUpdates()
{
    QVERIFY(start());
    // The first keystroke inserts the row, and the second updates that row instead of adding
    // another.
    QTest::keyClicks(MainFrm->rdtAbc, "a");
    QCOMPARE(rowCount(*fx, "20240303"), 1);
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("a"));
    QTest::keyClicks(MainFrm->rdtAbc, "b");
    QCOMPARE(rowCount(*fx, "20240303"), 1);
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("ab"));
}

void NoteStoreTest::clearingKeepsTheRow()
{
    QVERIFY(start());
    QTest::keyClicks(MainFrm->rdtAbc, "todo");
    MainFrm->rdtAbc->selectAll();
    // Deleting all the text still saves: the row stays, holding an RTF document whose text is
    // empty.
    QTest::keyClick(MainFrm->rdtAbc, Qt::Key_Delete);
    QCOMPARE(rowCount(*fx, "20240303"), 1);
    const QByteArray data = fx->query("select data from UserCon").value(0).toByteArray();
    QVERIFY(platform::LooksLikeRtf(data));
    QCOMPARE(fx->storedText("20240303"), QString());
}

void NoteStoreTest::typingThenSelectingAnotherDayStoresUnderTheFirst()
{
    QVERIFY(start());
    // The text is not Latin-1, so it goes through typeText instead of QTest::keyClicks.
    typeText(MainFrm->rdtAbc, QStringLiteral("3月3日"));
    SelectDay(2024, 3, 4);
    // The newly selected day loads empty and has no row, while the earlier typing stays under
    // 2024-03-03.
    QVERIFY(MainFrm->rdtAbc->document()->isEmpty());
    QCOMPARE(rowCount(*fx, "20240304"), 0);
    QTest::keyClicks(MainFrm->rdtAbc, "x");
    SelectDay(2024, 3, 3);
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("3月3日"));
    QCOMPARE(fx->storedText("20240304"), QStringLiteral("x"));
}

void NoteStoreTest::plainTextRowLoadsAsText()
{
    // A row that holds plain text instead of RTF still loads as that text.
    fx->query("insert into UserCon (conIndex, data) values ('20240303', '买菜 and 做饭')");
    QVERIFY(start());
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("买菜 and 做饭"));
}

void NoteStoreTest::leapDayKey()
{
    QVERIFY(start());
    SelectDay(2024, 2, 29);
    QTest::keyClicks(MainFrm->rdtAbc, "leap");
    // Keys are yyyyMMdd, so 29 February 2024 is stored as 20240229.
    QCOMPARE(fx->query("select conIndex from UserCon").value(0).toString(), QStringLiteral("20240229"));
}

void NoteStoreTest::firstOfSeveralRowsIsReadAndUpdated()
{
    // With two rows under one key, the load reads the first by rowid and the save rewrites only
    // that one, as RTF.
    fx->query("insert into UserCon (conIndex, data) values ('20240303', 'first')");
    fx->query("insert into UserCon (conIndex, data) values ('20240303', 'second')");
    QVERIFY(start());
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("first"));
    QTest::keyClicks(MainFrm->rdtAbc, "!");
    const QVariantList rows = fx->query("select data from UserCon order by rowid");
    QCOMPARE(rows.size(), 2);
    QVERIFY(platform::LooksLikeRtf(rows[0].toByteArray()));
    QCOMPARE(rows[1].toByteArray(), QByteArray("second"));
}

void NoteStoreTest::missingTableFailsEveryLoadAndSavesSilently()
{
    // Without the table, every load fails with the same message, and start-up shows at least one.
    fx->query("drop table UserCon");
    QVERIFY(start());
    const int afterStart = int(fx->dialogs.shown.size());
    QVERIFY(afterStart >= 1);
    for (const QString& m : fx->dialogs.shown)
        QCOMPARE(m, QStringLiteral("加载记事内容失败！"));
    QVERIFY(!MainFrm->NoteReady);
    SelectDay(2024, 3, 4);
    // Selecting another day loads again and adds exactly one more message.
    QCOMPARE(fx->dialogs.shown.size(), afterStart + 1);
    QTest::keyClicks(MainFrm->rdtAbc, "lost"); // no save while NoteReady is false, and no message
    MainFrm->SaveDayNote();                    // an explicit save fails silently
    // After the explicit save NoteReady reads true, and the message count has not grown.
    QVERIFY(MainFrm->NoteReady);
    QCOMPARE(fx->dialogs.shown.size(), afterStart + 1);
}

void NoteStoreTest::badKeysAreRefused()
{
    QVERIFY(start());
    NoteStore store(DM->AdoCon());
    // Save and Load refuse every key that is not exactly eight digits: too short, too long, with
    // dashes, with quotes, or empty.
    for (const char* key : {"2024031", "202403031", "2024-3-3", "20240303' or '1'='1", ""}) {
        QVERIFY2(!store.Save(QString::fromLatin1(key), "x"), key);
        QVERIFY2(!store.Load(QString::fromLatin1(key)).ok, key);
    }
    QCOMPARE(fx->query("select count(*) from UserCon").value(0).toInt(), 0);
    QCOMPARE(NoteStore::DayKey(QDate(2010, 6, 1)), QStringLiteral("20100601"));
    // DayKey pads year 1 to four digits.
    QCOMPARE(NoteStore::DayKey(QDate(1, 1, 1)), QStringLiteral("00010101"));
}

void NoteStoreTest::shortLockWaitIsForTheSaveOnly()
{
    QVERIFY(start());
    NoteStore store(DM->AdoCon());
    // The save is given 5 as its last argument; afterwards busy_timeout on the shared connection
    // still reads 1000, so the short wait applied to this save only.
    QVERIFY(store.Save(QStringLiteral("20240303"), "x", nullptr, 5));
    QSqlQuery q(DM->AdoCon());
    QVERIFY(q.exec(QStringLiteral("pragma busy_timeout")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1000); // loads still wait as long as before
}

void NoteStoreTest::notePageZeroSavesOnlyOnClose()
{
    QVERIFY(start(0));
    QTest::keyClicks(MainFrm->rdtAbc, "page 0");
    // On note page 0 typing stores nothing.
    QCOMPARE(rowCount(*fx, "20240303"), 0);
    // The close button saves the note and rewrites FormSize.ini, still with page 0 on its first
    // line.
    MainFrm->img_close_highlightClick();
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("page 0"));
    QCOMPARE(fx->read("Data/FormSize.ini").left(3), QByteArray("0\r\n"));
}

QTEST_MAIN(NoteStoreTest)
#include "note_store_test.moc"
