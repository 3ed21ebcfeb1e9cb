#pragma once
// Reminders of the user's own dates: a desktop notification (the freedesktop
// notification service on the session bus) for each date that falls today or
// in the next three days, "3天后：妈妈生日（农历八月初六）". Each date is
// reminded of once a day: a reminder the service took is recorded in
// data\reminded.ini, so a restart on the same day does not show it again.
// Without a session bus or a notification service nothing is shown, nothing
// is recorded and nothing fails.

#include "lunar/anniversaries.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

// One reminder due on a day.
struct DueReminder {
    QString Key;  // "YYYY-MM-DD KEY": the day it is shown and the date's key
    QString Text; // "今天：…", "明天：…", "2天后：…", "3天后：…" with the date in brackets
};

// The reminders due on today, nearest first.
std::vector<DueReminder> DueReminders(const lunar::Anniversaries& dates, const QDate& today);

class AnniversaryReminder : public QObject {
    Q_OBJECT
public:
    // recordPath: the record of the reminders shown.
    explicit AnniversaryReminder(const QString& recordPath, QObject* parent = nullptr);

    // Sends the reminders due on today that have not been shown today.
    void Remind(const lunar::Anniversaries& dates, const QDate& today);

    // Raised when the service has taken a reminder (and it is recorded).
    std::function<void(const DueReminder&)> OnShown;

private:
    void Record(const QString& key, const QDate& today);

    QString FRecordPath;
    QSet<QString> FRecorded;
    QSet<QString> FPending; // sent, no answer yet
    bool FRead = false;
};
