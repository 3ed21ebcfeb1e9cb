// The user's own dates in the program: the dialog that lists, adds, changes
// and deletes them in data\anniversaries.ini, and the reminders, sent to a fake
// notification service on a private session bus that the test starts.

#include "app/anniversary_dlg.h"
#include "app/anniversary_reminder.h"
#include "lunar/date_time.h"
#include "settings/anniversaries_file.h"
#include "tests/platform/test_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the file's bytes, or an empty array when the file cannot be opened, so a missing file
// compares as empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Converts a day number from the lunar library into a QDate through DecodeDate.
QDate DayOf(double date)
{
    int y = 0, m = 0, d = 0;
    lunar::DecodeDate(date, y, m, d);
    return QDate(y, m, d);
}

} // namespace

// Stands in for the desktop's notification service and records what it is sent.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Every body received, in order; summary and appName keep only the latest call's values.
    QStringList bodies;
    QString summary, appName;

public slots:
    // Has the signature of the notification service's Notify method. Only the app name, summary
    // and body are kept, and the id returned is the count received so far, so it is never zero.
    uint Notify(const QString& app, uint, const QString&, const QString& title, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        appName = app;
        summary = title;
        bodies.append(body);
        return uint(bodies.size());
    }
};

class AnniversariesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void dueTexts();
    void reminderIsSentOnceADay();
    void withoutServiceNothingIsShownOrRecorded();
    void dialogListsAndWrites();
    void dialogOffersOnlyRealDays();
    void dialogRefusesBadNamesAndKeepsTheFileOnFailure();

private:
    QTemporaryDir tmp;
    QProcess bus;
    QString busAddress;
    FakeNotifications fake;
    QString recordPath;
    // The single date that every reminder test uses; dueTexts expects its text to read 农历八月初六.
    const lunar::Anniversaries dates{{lunar::Anniversary{true, false, 8, 6, "妈妈生日"}}};
    // Set in initTestCase to the Gregorian day that the date falls on in the test's year.
    QDate mothersDay2026;
    bool registerFake(bool on);
};

void AnniversariesTest::initTestCase()
{
    QVERIFY(tmp.isValid());
    // A session bus of the test's own, in its temporary folder.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1"),
                                              QStringLiteral("--address=unix:dir=") + tmp.path()});
    // The failure message names the package, because a machine without dbus-daemon fails here.
    QVERIFY2(bus.waitForStarted(5000), "dbus-daemon (package dbus-daemon) is needed");
    // With --print-address=1 the daemon writes its address as its first output line, so reading
    // that line also means the bus is ready before any client connects.
    QVERIFY(bus.waitForReadyRead(5000));
    busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    QVERIFY(!busAddress.isEmpty());
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    double date = 0;
    // Setup fails if the date has no day in the test's year, since every test below relies on
    // mothersDay2026.
    QVERIFY(lunar::AnniversaryInYear(dates.Items()[0], 2026, date));
    mothersDay2026 = DayOf(date);
}

void AnniversariesTest::cleanupTestCase()
{
    // Closes the fake's separate connection before the daemon is killed.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
    bus.kill();
    bus.waitForFinished(5000);
}

void AnniversariesTest::init()
{
    fake.bodies.clear();
    // Each test function gets its own record file, so reminders shown in one test never suppress
    // another test's.
    recordPath = tmp.filePath(QStringLiteral("reminded-%1.ini").arg(QTest::currentTestFunction()));
}

// The fake service on a connection of its own, so that calls go through the bus.
bool AnniversariesTest::registerFake(bool on)
{
    // A second connectToBus with the same name returns the existing connection, so registering and
    // unregistering act on one connection.
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, QStringLiteral("fake"));
    if (!on) {
        connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        // Returns whether the name was released; tests check it so that the next test starts with
        // no service.
        return connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }
    return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                     QDBusConnection::ExportAllSlots) &&
           connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void AnniversariesTest::dueTexts()
{
    QCOMPARE(mothersDay2026, QDate(2026, 9, 16)); // 八月初六
    const auto texts = [&](const QDate& today) {
        QStringList list;
        for (const DueReminder& r : DueReminders(dates, today))
            list.append(r.Text);
        return list;
    };
    // Four days before and the day after give nothing. Three and two days before give a count, one
    // day before gives 明天, and the day itself gives 今天.
    QCOMPARE(texts(QDate(2026, 9, 12)), QStringList());
    QCOMPARE(texts(QDate(2026, 9, 13)), QStringList{QStringLiteral("3天后：妈妈生日（农历八月初六）")});
    QCOMPARE(texts(QDate(2026, 9, 14)), QStringList{QStringLiteral("2天后：妈妈生日（农历八月初六）")});
    QCOMPARE(texts(QDate(2026, 9, 15)), QStringList{QStringLiteral("明天：妈妈生日（农历八月初六）")});
    QCOMPARE(texts(QDate(2026, 9, 16)), QStringList{QStringLiteral("今天：妈妈生日（农历八月初六）")});
    QCOMPARE(texts(QDate(2026, 9, 17)), QStringList());
    const std::vector<DueReminder> due = DueReminders(dates, QDate(2026, 9, 13));
    // The key starts with the day the reminder was due and a space, the same shape as the record
    // line checked in reminderIsSentOnceADay.
    QVERIFY(due[0].Key.startsWith(QStringLiteral("2026-09-13 ")));
}

void AnniversariesTest::reminderIsSentOnceADay()
{
    QVERIFY(registerFake(true));
    const QDate threeDaysBefore = mothersDay2026.addDays(-3);
    {
        AnniversaryReminder reminder(recordPath);
        int shown = 0;
        reminder.OnShown = [&](const DueReminder&) { ++shown; };
        reminder.Remind(dates, threeDaysBefore);
        reminder.Remind(dates, threeDaysBefore); // while the first is on its way
        // QTRY_COMPARE runs the event loop until the asynchronous reply arrives; reaching 1 and
        // not 2 shows that the second call was dropped while the first was pending.
        QTRY_COMPARE(shown, 1);
        reminder.Remind(dates, threeDaysBefore); // once shown
        // A fixed wait, because the absence of a notification cannot be polled for.
        QTest::qWait(300);
        QCOMPARE(shown, 1);
    }
    // Exactly one body reached the fake, with the program's name and the anniversary summary.
    QCOMPARE(fake.bodies, QStringList{QStringLiteral("3天后：妈妈生日（农历八月初六）")});
    QCOMPARE(fake.summary, QStringLiteral("纪念日"));
    QCOMPARE(fake.appName, QStringLiteral("Dorvel桌面日历"));

    // A restart on the same day: the record keeps it from being shown again.
    {
        AnniversaryReminder restarted(recordPath);
        restarted.Remind(dates, threeDaysBefore);
        QTest::qWait(300);
        QCOMPARE(fake.bodies.size(), 1);
        // The next day reminds again, and the record forgets the day before.
        restarted.Remind(dates, threeDaysBefore.addDays(1));
        QTRY_COMPARE(fake.bodies.size(), 2);
    }
    QCOMPARE(fake.bodies.last(), QStringLiteral("2天后：妈妈生日（农历八月初六）"));
    const QByteArray record = readAll(recordPath);
    // The record now starts with the next day's date and a space and holds one line, so the
    // previous day's entry is gone.
    QVERIFY2(record.startsWith(threeDaysBefore.addDays(1).toString(Qt::ISODate).toUtf8() + ' '), record.constData());
    QCOMPARE(record.count('\n'), 1);
    QVERIFY(registerFake(false));
}

void AnniversariesTest::withoutServiceNothingIsShownOrRecorded()
{
    // This relies on reminderIsSentOnceADay having unregistered the fake on the test's own bus.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications")));
    AnniversaryReminder reminder(recordPath);
    int shown = 0;
    reminder.OnShown = [&](const DueReminder&) { ++shown; };
    reminder.Remind(dates, mothersDay2026);
    QTest::qWait(500);
    QCOMPARE(shown, 0);
    // Because no reply came, the day is not recorded as reminded, which is why the reminder is
    // still sent once the service appears.
    QVERIFY(!QFile::exists(recordPath));
    // Once there is a service, the same day's reminder still comes.
    QVERIFY(registerFake(true));
    reminder.Remind(dates, mothersDay2026);
    QTRY_COMPARE(shown, 1);
    QCOMPARE(fake.bodies, QStringList{QStringLiteral("今天：妈妈生日（农历八月初六）")});
    QVERIFY(registerFake(false));
}

void AnniversariesTest::dialogListsAndWrites()
{
    TestDialogs dialogs;
    const QString path = tmp.filePath(QStringLiteral("anniversaries.ini"));
    QFile::remove(path);
    const QByteArray text = "# 家里的日子\n农历 08-06 妈妈生日\n看不懂的一行\n公历 05-20 结婚纪念日\n";
    TAnniversaryDlg dlg(path, settings::AnniversaryList(text));
    // Only two of the four lines parse. The comment and the unreadable line are not listed, but
    // the file reads below show they are kept.
    QCOMPARE(dlg.lstDates->count(), 2);
    QCOMPARE(dlg.lstDates->item(0)->text(), QStringLiteral("农历八月初六　妈妈生日"));
    QCOMPARE(dlg.edtName->text(), QStringLiteral("妈妈生日")); // the first row's fields

    // Add a date in a leap month.
    dlg.cmbKind->setCurrentIndex(dlg.cmbKind->findText(QStringLiteral("农历")));
    dlg.cmbMonth->setCurrentIndex(dlg.cmbMonth->findText(QStringLiteral("闰四月")));
    dlg.cmbDay->setCurrentIndex(dlg.cmbDay->findText(QStringLiteral("初十")));
    dlg.edtName->setText(QStringLiteral("奶奶生日"));
    dlg.btnAdd->click();
    QCOMPARE(dlg.lstDates->count(), 3);
    QCOMPARE(dlg.lstDates->currentRow(), 2);
    // Adding appends a single line after the untouched original text, with the leap month written
    // as 闰04.
    QCOMPARE(readAll(path), text + "农历 闰04-10 奶奶生日\n");

    // Change the first: its line is rewritten in place, the others stay.
    dlg.lstDates->setCurrentRow(0);
    dlg.cmbDay->setCurrentIndex(dlg.cmbDay->findText(QStringLiteral("初七")));
    dlg.btnChange->click();
    // Changing the first row's day rewrites only that line; the comment and the unreadable line
    // stay where they were.
    QCOMPARE(readAll(path), "# 家里的日子\n农历 08-07 妈妈生日\n看不懂的一行\n公历 05-20 结婚纪念日\n农历 闰04-10 奶奶生日\n");

    // Delete the second, after the question.
    dialogs.answerYes = false;
    dlg.lstDates->setCurrentRow(1);
    // TestDialogs answers the confirmation with no, so nothing is deleted and the count stays at
    // three.
    dlg.btnDelete->click();
    QCOMPARE(dlg.lstDates->count(), 3);
    dialogs.answerYes = true;
    dlg.btnDelete->click();
    QCOMPARE(readAll(path), "# 家里的日子\n农历 08-07 妈妈生日\n看不懂的一行\n农历 闰04-10 奶奶生日\n");
    // List() counts parsed dates only, so it gives two although the file has four lines.
    QCOMPARE(dlg.List().Count(), 2);
}

void AnniversariesTest::dialogOffersOnlyRealDays()
{
    TestDialogs dialogs;
    TAnniversaryDlg dlg(tmp.filePath(QStringLiteral("days.ini")), settings::AnniversaryList());
    // With an empty list and no name typed, all three buttons start disabled.
    QVERIFY(!dlg.btnChange->isEnabled() && !dlg.btnDelete->isEnabled() && !dlg.btnAdd->isEnabled());
    dlg.cmbKind->setCurrentIndex(dlg.cmbKind->findText(QStringLiteral("农历")));
    // Each lunar month is followed by its leap month, so 12 months times 2 gives 24 entries, and
    // every lunar month offers 30 days.
    QCOMPARE(dlg.cmbMonth->count(), 24); // every month, and its leap month
    QCOMPARE(dlg.cmbMonth->itemText(0), QStringLiteral("正月"));
    QCOMPARE(dlg.cmbMonth->itemText(1), QStringLiteral("闰正月"));
    QCOMPARE(dlg.cmbMonth->itemText(23), QStringLiteral("闰十二月"));
    QCOMPARE(dlg.cmbDay->count(), 30);
    QCOMPARE(dlg.cmbDay->itemText(29), QStringLiteral("三十"));
    dlg.cmbKind->setCurrentIndex(dlg.cmbKind->findText(QStringLiteral("公历")));
    QCOMPARE(dlg.cmbMonth->count(), 12);
    const auto daysOf = [&](int month) {
        dlg.cmbMonth->setCurrentIndex(month - 1);
        return dlg.cmbDay->count();
    };
    // Gregorian February offers 29 days, April 30 and December 31.
    QCOMPARE(daysOf(2), 29);
    QCOMPARE(daysOf(4), 30);
    QCOMPARE(daysOf(12), 31);
    // After picking the 31st, switching back to February moves the choice to 29日, the last day
    // offered, rather than leaving nothing selected.
    dlg.cmbDay->setCurrentIndex(30);
    QCOMPARE(daysOf(2), 29);
    QCOMPARE(dlg.cmbDay->currentText(), QStringLiteral("29日")); // the last day there is
}

void AnniversariesTest::dialogRefusesBadNamesAndKeepsTheFileOnFailure()
{
    TestDialogs dialogs;
    // The folder in this path does not exist, so every save fails.
    TAnniversaryDlg dlg(tmp.filePath(QStringLiteral("no-such-folder/anniversaries.ini")), settings::AnniversaryList());
    dlg.edtName->setText(QStringLiteral("C# 大会"));
    // This name is refused with a message before any save, so no row is added.
    dlg.btnAdd->click();
    QCOMPARE(dlg.lstDates->count(), 0);
    QCOMPARE(dialogs.shown.size(), 1);
    dlg.edtName->setText(QStringLiteral("开学"));
    dlg.btnAdd->click(); // the folder is missing: not written
    QCOMPARE(dlg.lstDates->count(), 0);
    QCOMPARE(dialogs.shown.size(), 2);
    // The second message is the save failure; the list stays empty, so a failed write adds no row.
    QVERIFY(dialogs.shown.last().startsWith(QStringLiteral("无法保存纪念日")));
}

QTEST_MAIN(AnniversariesTest)
#include "anniversaries_test.moc"
