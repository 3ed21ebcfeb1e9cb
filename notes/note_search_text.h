#pragma once
// The plain texts of the notes, kept beside UserCon for the search. Table
// NoteText holds one row per day: day (the day key as a number, 20240303), the
// text the note shows (body) and a hash of the stored document it was read from
// (srcHash), which tells whether the row is still the text of the day's note.
// NoteFts, a full-text index of the texts in trigram tokens, follows NoteText
// by triggers. A save writes the day's row in the transaction of the note; the
// rows of notes written without it (an older build, by hand) are made by the
// indexer (note_indexer.h).

#include <QByteArray>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>

#include <atomic>

namespace notes {

// A hash of a stored document that stays the same from run to run and build to
// build (64-bit FNV-1a), stored as a signed 64-bit number.
qint64 NoteDataHash(const QByteArray& data);

// The day key as NoteText's day: 20240303 for "20240303"; 0 for anything that
// is not a day key.
int TextDayOfKey(const QString& key);

// Whether NoteText is in the database (a database that could not be written
// since an older build made it has none).
bool HasNoteText(const QSqlDatabase& db);

// Writes the day's row. With onlyIfHash set, only when the row is still as it
// was when the text was read: its hash equal to *onlyIfHash, or missing when
// *onlyIfHash is 0 (a save in between has written the newer text). Call inside
// a transaction.
bool WriteNoteText(QSqlDatabase& db, int day, qint64 hash, const QString& body, QString* error,
                   const qint64* onlyIfHash = nullptr);

// Whether an error of the database says that its file is damaged.
bool IsDamage(const QString& error);

// The program's writers of the note database take turns through this gate: a
// save of the editor and the indexer's short batches never wait for each other
// inside SQLite, and a save that waits says so (SaveWaiting), so the indexer
// lets it go first.
QMutex& NoteWriteGate();
std::atomic<int>& SaveWaiting();

} // namespace notes
