// The main window's calendar marks: the dots of the days whose note holds text,
// read once per shown month and then kept up by the saves, and 休/班 from the
// built-in table and the user's data\holidays.ini.

#include "program_fixture.h"
#include "tests/app/db_locker.h"

#include "app/calendar_marks.h"
#include "notes/note_store.h"
#include "calendar/chn_calendar_picker.h"
#include "lunar/date_time.h"
#include "platform/rtf.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

namespace {

void selectDay(int y, int m, int d)
{
    double v = 0;
    QVERIFY(lunar::EncodeDate(y, m, d, v));
    MainFrm->chnRili->SetDateTime(v);
}

QByteArray rtfOf(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return platform::WriteRtf(doc);
}

int slotOf(int y, int m, int d)
{
    double first = 0;
    lunar::EncodeDate(y, m, 1, first);
    return lunar::DayOfWeek(first) + d - 1;
}

} // namespace

class CalendarMarksTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dotsFollowSavesAndMonthSteps();
    void noteWaitingToBeStoredKeepsItsDot();
    void emptyMeansNoPlainText_data();
    void emptyMeansNoPlainText();
    void monthQueryReadsOnlyTheMonthsDays();
    void userOffDaysFile_data();
    void userOffDaysFile();
    void mainWindowShowsOffDaysWithTheUsersFile();

private:
    std::unique_ptr<ProgramFixture> fx;
    void useProgram();
    bool start();
    void storeNote(const QString& key, const QByteArray& data);
};

void CalendarMarksTest::init()
{
    // Only the tests of the window need a program directory (a copy of some
    // 60 MB of month pictures): they make it with useProgram().
    fx.reset();
}

void CalendarMarksTest::useProgram()
{
    fx = std::make_unique<ProgramFixture>();
    platform::SetNowForTesting(QDateTime(QDate(2024, 2, 10), QTime(8, 0)));
    QVERIFY(fx->ok);
}

void CalendarMarksTest::cleanup()
{
    fx.reset();
}

bool CalendarMarksTest::start()
{
    fx->write("Data/FormSize.ini", "1\r\n750\r\n500\r\n10\r\n20\r\n");
    if (!fx->ok || !fx->StartUp())
        return false;
    fx->ShowMainWindow();
    return QTest::qWaitForWindowExposed(MainFrm);
}

void CalendarMarksTest::storeNote(const QString& key, const QByteArray& data)
{
    // Through a connection of the test's own, as another program would.
    const QString name = QStringLiteral("marks-test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fx->path(QStringLiteral("Data/UserData.mdb")));
        QVERIFY(db.open());
        QVERIFY(NoteStore(db).Save(key, data));
    }
    QSqlDatabase::removeDatabase(name);
}

void CalendarMarksTest::dotsFollowSavesAndMonthSteps()
{
    useProgram();
    storeNote(QStringLiteral("20240203"), rtfOf(QStringLiteral("带饺子")));
    storeNote(QStringLiteral("20240214"), rtfOf(QString())); // a note whose text was deleted
    storeNote(QStringLiteral("20240305"), rtfOf(QStringLiteral("march")));
    QVERIFY(start());
    calendar::TChnCalendar* cal = MainFrm->chnRili;
    QCOMPARE(cal->MarkedDays(), QSet<int>{3});

    // The 10th gets its first text: its dot comes with the save; emptied, it goes.
    QTest::keyClicks(MainFrm->rdtAbc, "x");
    QCOMPARE(fx->storedText("20240210"), QStringLiteral("x"));
    QCOMPARE(cal->MarkedDays(), (QSet<int>{3, 10}));
    QTest::keyClick(MainFrm->rdtAbc, Qt::Key_Backspace);
    QCOMPARE(fx->storedText("20240210"), QString());
    QCOMPARE(cal->MarkedDays(), QSet<int>{3});
    QTest::keyClicks(MainFrm->rdtAbc, "  ");
    QCOMPARE(cal->MarkedDays(), QSet<int>{3}); // blanks are no text

    // A note added behind the window's back is not seen while the month stays
    // (no query per day or keystroke), and is after a month step.
    storeNote(QStringLiteral("20240225"), rtfOf(QStringLiteral("late")));
    selectDay(2024, 2, 14);
    QTest::keyClicks(MainFrm->rdtAbc, "v");
    QCOMPARE(cal->MarkedDays(), (QSet<int>{3, 14}));
    selectDay(2024, 3, 1);
    QCOMPARE(cal->MarkedDays(), QSet<int>{5});
    selectDay(2024, 2, 1);
    QCOMPARE(cal->MarkedDays(), (QSet<int>{3, 14, 25}));

    // A month step with the title's up-down does the same.
    auto* monthUpDown = cal->findChild<QWidget*>(QStringLiteral("FMonthUpDown"));
    QVERIFY(monthUpDown);
    QTest::mouseClick(monthUpDown, Qt::LeftButton, {}, QPoint(monthUpDown->width() / 2, 2));
    int y = 0, m = 0, d = 0;
    lunar::DecodeDate(cal->DateTime(), y, m, d);
    QCOMPARE(m, 3);
    QCOMPARE(cal->MarkedDays(), QSet<int>{5});
}

// A save that fails (another program holds the write lock) keeps the note to
// store it later: its day keeps the dot across a month step, though its row
// is not there yet.
void CalendarMarksTest::noteWaitingToBeStoredKeepsItsDot()
{
    useProgram();
    QVERIFY(start());
    calendar::TChnCalendar* cal = MainFrm->chnRili;
    {
        Locker locker(fx->path(QStringLiteral("Data/UserData.mdb")), Locker::Writes);
        QVERIFY(locker.locked);
        QTest::keyClicks(MainFrm->rdtAbc, "kept");
        QCOMPARE(fx->storedText("20240210"), QStringLiteral("<no row>"));
        QCOMPARE(cal->MarkedDays(), QSet<int>{10});
        selectDay(2024, 3, 1);
        QCOMPARE(cal->MarkedDays(), QSet<int>{}); // a kept note marks its own month only
        selectDay(2024, 2, 1);
        QCOMPARE(fx->storedText("20240210"), QStringLiteral("<no row>"));
        QCOMPARE(cal->MarkedDays(), QSet<int>{10});
    }
}

void CalendarMarksTest::emptyMeansNoPlainText_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("shown");
    QTest::newRow("RTF with text") << rtfOf(QStringLiteral("买菜")) << true;
    QTest::newRow("RTF of an empty document") << rtfOf(QString()) << false;
    QTest::newRow("RTF of blank lines") << rtfOf(QStringLiteral(" \n\t\n\u3000")) << false;
    QTest::newRow("RTF, colour and font only") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\cf1\\par}") << false;
    QTest::newRow("RTF, text after empty paragraphs") << QByteArray("{\\rtf1\\ansi \\par\\par\\tab \\u20320?}") << true;
    QTest::newRow("RTF, text then a non-breaking space") << QByteArray("{\\rtf1\\ansi 34,\\~}") << true;
    QTest::newRow("RTF, only a skipped destination") << QByteArray("{\\rtf1\\ansi{\\*\\generator Riched20;}\\par}") << false;
    QTest::newRow("plain text") << QByteArray("plain") << true;
    QTest::newRow("plain text in GBK") << QByteArray("\xC4\xE3\xBA\xC3") << true;
    QTest::newRow("plain blanks") << QByteArray(" \r\n ") << false;
    QTest::newRow("empty bytes") << QByteArray() << false;
}

void CalendarMarksTest::emptyMeansNoPlainText()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, shown);
    QCOMPARE(DaysWithNoteText({{7, data}}).contains(7), shown);
    // The same answer as the editor's text gives once the note is loaded.
    QTextDocument doc;
    platform::LoadNoteDocument(data, doc);
    QCOMPARE(NoteTextShown(doc.toPlainText()), shown);
}

void CalendarMarksTest::monthQueryReadsOnlyTheMonthsDays()
{
    useProgram();
    storeNote(QStringLiteral("20240131"), "jan");
    storeNote(QStringLiteral("20240201"), "first");
    storeNote(QStringLiteral("20240229"), "leap day");
    storeNote(QStringLiteral("20240301"), "march");
    const QString name = QStringLiteral("month-test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fx->path(QStringLiteral("Data/UserData.mdb")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Rows that are no day of February, and a second row of the 1st.
        for (const char* key : {"2024021", "20240200", "20240230", "2024020x"})
            QVERIFY(q.exec(QStringLiteral("insert into UserCon (conIndex, data) values ('%1', 'bad')").arg(QLatin1String(key))));
        QVERIFY(q.exec(QStringLiteral("insert into UserCon (conIndex, data) values ('20240201', 'second')")));
        const NoteStore::MonthResult r = NoteStore(db).LoadMonth(2024, 2);
        QVERIFY(r.ok);
        QCOMPARE(r.notes.keys(), (QList<int>{1, 29}));
        QCOMPARE(r.notes.value(1), QByteArray("first"));
        QVERIFY(!NoteStore(db).LoadMonth(2024, 13).ok);
    }
    QSqlDatabase::removeDatabase(name);
}

void CalendarMarksTest::userOffDaysFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asDirectory");
    QTest::addColumn<int>("feb20"); // lunar::OffDay of 2024-02-20
    QTest::addColumn<int>("feb4");  // ... of 2024-02-04 (班 in the built-in table)
    const int none = int(lunar::OffDay::None), rest = int(lunar::OffDay::Rest), work = int(lunar::OffDay::Work);
    QTest::newRow("no file") << QByteArray() << false << none << work;
    QTest::newRow("UTF-8, a bad line skipped, an override")
        << QByteArray("# 调休\n2024-02-20 休\n2024-02-31 休\nnonsense\n2024-02-04 休\n") << false << rest << rest;
    QTest::newRow("GBK") << QByteArray("2024-02-20 \xD0\xDD\r\n") << false << rest << work;
    QByteArray large(qsizetype(lunar::MaxUserFileBytes) + 1, '#');
    large.prepend("2024-02-20 休\n");
    QTest::newRow("larger than 1 MiB: not read") << large << false << none << work;
    QByteArray atLimit("2024-02-20 休\n");
    atLimit.append(QByteArray(qsizetype(lunar::MaxUserFileBytes) - atLimit.size(), '#'));
    QTest::newRow("exactly 1 MiB: read") << atLimit << false << rest << work;
    QTest::newRow("unreadable (a folder)") << QByteArray() << true << none << work;
}

void CalendarMarksTest::userOffDaysFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asDirectory);
    QFETCH(int, feb20);
    QFETCH(int, feb4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("holidays.ini"));
    if (asDirectory) {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    const lunar::OffDays days = ReadOffDays(path);
    QCOMPARE(int(days.Of(2024, 2, 20)), feb20);
    QCOMPARE(int(days.Of(2024, 2, 4)), feb4);
    QCOMPARE(days.Of(2024, 2, 10), lunar::OffDay::Rest);
}

void CalendarMarksTest::mainWindowShowsOffDaysWithTheUsersFile()
{
    useProgram();
    // Written as "Data", read as "data\holidays.ini": the same folder.
    fx->write(QStringLiteral("Data/holidays.ini"), "2024-02-20 休\n2024-02-21 bad\n");
    QVERIFY(start());
    calendar::TChnCalendar* cal = MainFrm->chnRili;
    QVERIFY(cal->ShowOffDays());
    QCOMPARE(cal->DaySlot(slotOf(2024, 2, 20)).OffDay, lunar::OffDay::Rest);
    QCOMPARE(cal->DaySlot(slotOf(2024, 2, 21)).OffDay, lunar::OffDay::None);
    QCOMPARE(cal->DaySlot(slotOf(2024, 2, 4)).OffDay, lunar::OffDay::Work);
    QVERIFY(fx->dialogs.shown.isEmpty());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CalendarMarksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "calendar_marks_test.moc"
