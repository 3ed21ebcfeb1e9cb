#pragma once
// Opening the note database "Data\UserData.mdb". The file is never created: a
// program directory comes with it, and a missing file is an error.

#include <QString>

namespace notes {

// Opens the database file at path as the named Qt SQL connection (replacing a
// connection of that name), waiting up to busyTimeoutMs for another program's
// lock. True when the file is a database that can be read; else the connection
// is removed again and error (when given) says why.
bool OpenNoteDatabase(const QString& path, const QString& connectionName, int busyTimeoutMs,
                      QString* error = nullptr);

// Closes and removes the named connection, if there is one.
void CloseNoteDatabase(const QString& connectionName);

} // namespace notes
