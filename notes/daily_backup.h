#pragma once
// The day's automatic backup, made on a thread of its own so that the window
// never waits for it. One a day: when a backup of today is there already,
// none is made. A failure is reported, never retried in the same run: the
// next start tries again. Once today's backup is there, the notes' history
// is thinned (ThinHistory in note_history.h): what it drops is still in the
// backup.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

namespace notes {

class DailyBackup : public QObject {
    Q_OBJECT
public:
    explicit DailyBackup(QObject* parent = nullptr);
    // Waits for a backup under way (the copy is never left half made) and
    // stops the thinning after its batch in hand.
    ~DailyBackup() override;

    // Starts the backup of the database file unless today (platform::Now())
    // has one, or a backup is under way.
    void Start(const QString& databasePath);
    bool Running() const;

    // Called on the object's thread when a started backup has ended: ok, and
    // the new file's path (empty when today had one), or the reason it failed.
    std::function<void(bool ok, const QString& pathOrError)> OnFinished;

private:
    QThread* FThread = nullptr;
    std::atomic<bool> FStop{false};
};

} // namespace notes
