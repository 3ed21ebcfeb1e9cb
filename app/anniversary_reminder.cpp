/*
 * Works out which anniversaries fall today or in the next DaysAhead days and sends each as a
 * desktop notification over the session bus, once a day. DueReminders builds the keyed texts;
 * Remind skips keys already recorded or still awaiting an answer and sends the rest
 * asynchronously, and each successful answer makes Record add its key to the record file. The
 * record is read on the first Remind that gets past the bus check, and merged with the file again
 * at every write.
 */
#include "app/anniversary_reminder.h"

#include "settings/anniversaries_file.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

// Counts the days after today: 0 to 3 gives four days checked, today included.
constexpr int DaysAhead = 3;

QString WhenText(int days)
{
    switch (days) {
    case 0: return QStringLiteral("今天");
    case 1: return QStringLiteral("明天");
    default: return QStringLiteral("%1天后").arg(days);
    }
}

} // namespace

std::vector<DueReminder> DueReminders(const lunar::Anniversaries& dates, const QDate& today)
{
    std::vector<DueReminder> due;
    if (dates.Empty() || !today.isValid())
        return due;
    const QString day = today.toString(Qt::ISODate);
    // Nearest first: each day's matches are appended before the next day's.
    for (int ahead = 0; ahead <= DaysAhead; ++ahead) {
        const QDate date = today.addDays(ahead);
        for (const int i : dates.On(date.year(), date.month(), date.day())) {
            const lunar::Anniversary& a = dates.Items()[size_t(i)];
            // Every key starts with today's date, not the anniversary's, so a date due in three
            // days is shown again on each following day under a new key.
            due.push_back({day + u' ' + QString::fromStdString(lunar::AnniversaryKey(a)),
                           WhenText(ahead) + u'：' + QString::fromStdString(a.Name) + u'（' +
                               QString::fromStdString(lunar::AnniversaryDateText(a)) + u'）'});
        }
    }
    return due;
}

AnniversaryReminder::AnniversaryReminder(const QString& recordPath, QObject* parent)
    : QObject(parent), FRecordPath(recordPath)
{
}

void AnniversaryReminder::Remind(const lunar::Anniversaries& dates, const QDate& today)
{
    const std::vector<DueReminder> due = DueReminders(dates, today);
    if (due.empty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return; // no session: no reminders, and none recorded as shown
    if (!FRead) {
        FRecorded = settings::ReadReminded(FRecordPath);
        FRead = true;
    }
    for (const DueReminder& reminder : due) {
        // FPending stops a second send when Remind runs again before the first call is answered.
        if (FRecorded.contains(reminder.Key) || FPending.contains(reminder.Key))
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("dorvel-calendar"));
        // The Notify arguments in order: application name, replaces id 0 for a new notification,
        // icon, summary, body, no actions, hints, and -1 for the server's default timeout.
        call << QStringLiteral("Dorvel桌面日历") << uint(0) << QStringLiteral("x-office-calendar")
             << QStringLiteral("纪念日") << reminder.Text << QStringList() << hints << int(-1);
        FPending.insert(reminder.Key);
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        // The today captured here is the day recorded, even when the answer arrives after
        // midnight.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, reminder, today] {
            watcher->deleteLater();
            FPending.remove(reminder.Key);
            if (watcher->isError())
                return; // no service: tried again at the next start or change of day
            Record(reminder.Key, today);
            if (OnShown)
                OnShown(reminder);
        });
    }
}

void AnniversaryReminder::Record(const QString& key, const QDate& today)
{
    // The file may have been written by another run meanwhile: its lines are kept.
    FRecorded.unite(settings::ReadReminded(FRecordPath));
    FRecorded.insert(key);
    settings::WriteReminded(FRecordPath, FRecorded, today.toString(Qt::ISODate));
}
