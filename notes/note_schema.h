#pragma once
// The tables the program keeps beside UserCon in the note database. UserCon
// itself, and its two columns, stay as they are, so an older build still reads
// and writes the same file; what is added here is created when it is missing.

#include <QSqlDatabase>
#include <QString>

namespace notes {

// Creates what is missing. A database that cannot be written (a read-only
// folder, another program's lock) keeps working without it: false and the
// reason in error, nothing changed.
bool EnsureSchema(QSqlDatabase db, QString* error = nullptr);

// The statement that adds the missing rows of NoteTail from NoteText (texts
// made before the tails were kept); a where clause may follow.
QString TailsOfTexts();

} // namespace notes
