#pragma once
// The two-way sync of the day notes with one journal collection. What was last
// synced of each day (href, ETag, hash of the text) is kept in the notes'
// database and changes in the same transaction as the day's note, so a kill at
// any moment loses nothing and repeats at most a request.

#include "sync/remote_journal.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace notesync {

struct SyncOptions {
    // Set from another thread: the sync stops after the request in hand.
    const std::atomic<bool>* cancel = nullptr;
    // Asked before a sync that would empty or delete more than half of the
    // local notes (and at least ten), or when the server suddenly lists nothing.
    // False (or no function): the sync stops and changes nothing.
    std::function<bool(int notesAffected, int notesHeld)> confirmMassChange;
    // The collection's address. When it differs from the one last synced with,
    // the sync state is forgotten first (see ForgetSyncState).
    QString collection;
};

struct SyncReport {
    enum class Outcome {
        Done,      // both sides agree now
        Failed,    // a request failed: `failure` and `error` say why; changes so far are kept
        Stopped,   // a mass change was not confirmed
        Cancelled, // stopped from outside; the next sync goes on
    };
    Outcome outcome = Outcome::Done;
    RemoteStatus failure = RemoteStatus::Ok;
    QString error; // in Chinese

    int uploaded = 0;    // days written to the server
    int downloaded = 0;  // days taken from the server
    int merged = 0;      // other clients' entries folded into a day's note
    int deleted = 0;     // days deleted on the server (emptied here)
    int emptied = 0;     // days emptied here (deleted on the server)
    int conflicts = 0;   // days where both texts were kept
    QStringList conflictDays; // their day keys
    QStringList changedDays;  // days whose note here the sync wrote (an open editor reloads them)
};

// Runs one sync of the notes in db (the program's database, opened by
// notes::OpenNoteDatabase or an OwnConnection) with the collection.
SyncReport RunSync(const QSqlDatabase& db, RemoteJournal& remote, const SyncOptions& options);

// The days marked after a conflict, until the user opens them.
QStringList ConflictDays(const QSqlDatabase& db);
// Clears the mark of a day (the user opened it).
void ClearConflictMark(const QSqlDatabase& db, const QString& dayKey);

// Forgets every sync state (sync turned off, or another collection chosen):
// the next sync starts afresh and matches days by content, doubling nothing.
bool ForgetSyncState(const QSqlDatabase& db, QString* error = nullptr);

} // namespace notesync
