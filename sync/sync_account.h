#pragma once
// The sync's settings in Data/sync.ini (address, user, collection) and its
// password in the desktop's secret store, never in a file.

#include <QString>
#include <QUrl>

namespace notesync {

struct SyncAccount {
    QUrl serverUrl;       // what the user typed: a collection's address or the server's root
    QString user;
    QUrl collectionUrl;   // the journal collection chosen; empty: sync is off
    bool allowInsecure = false; // the user accepted plain http to a host other than the loopback
    bool Enabled() const { return collectionUrl.isValid() && !collectionUrl.isEmpty() && !user.isEmpty(); }
};

// The file's path under the program directory.
QString SyncAccountPath(const QString& programDir);
// Reads Data/sync.ini under the program directory; a missing or garbled file is
// an account with sync off.
SyncAccount LoadSyncAccount(const QString& programDir);
// Writes it (atomically); false and error when the file cannot be written.
bool SaveSyncAccount(const QString& programDir, const SyncAccount& account, QString* error = nullptr);

} // namespace notesync
