#pragma once
// Reading notes from iCalendar: the VJOURNALs of our own exports and of other
// programs (Evolution's memos, a phone journal app's export). A journal's day
// is the date of its DTSTART; its note is our own RTF when it carries one,
// else its HTML (X-ALT-DESC;FMTTYPE=text/html), else its DESCRIPTION (else
// its SUMMARY). Journals of one day are joined in the file's order.
//
// Importing them: a day without a note takes the imported one; a day whose
// note has the same text is left alone; a day holding another text keeps
// both, its own text, a divider line naming the file, and the imported text,
// and its text before goes into the history. A second import of the same file
// therefore changes nothing.

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "notes/note_export.h"

namespace notes {

// Larger files are refused. Our own export of a century of daily notes of
// about 2 KB of text (each with its HTML and RTF) is about 520 MB; reading a
// file takes about three times its size in memory, since the parser holds
// the whole calendar at once.
inline constexpr qint64 MaxImportBytes = 640LL * 1024 * 1024;

struct ImportedNote {
    QString key;    // the day key
    QByteArray rtf; // the note document
};

struct IcsNotes {
    bool ok = false;
    QString error;            // why the file cannot be read, in words for the user
    QList<ImportedNote> notes; // one per day, in the order of the days
    int skipped = 0;          // journals without a usable date or text
};
// Reads the notes of an iCalendar text. Refused: more than MaxImportBytes, not
// UTF-8, not iCalendar, no VJOURNAL.
IcsNotes ReadIcsNotes(const QByteArray& bytes);
// The same for a file.
IcsNotes ReadIcsFile(const QString& path);

struct ImportResult {
    bool ok = false;
    bool cancelled = false; // stopped between two days: the days before are in
    int added = 0;     // days that had no note
    int merged = 0;    // days that now hold both texts
    int unchanged = 0; // days that already had the text
    QString error;
};
// Stores the notes, each as one save through the note store; fileName names
// the file in the divider line and in the history. Stops at the first note that
// cannot be stored, or once cancel becomes true: the days before stay whole,
// and an import again goes on.
ImportResult ImportNotes(const QSqlDatabase& db, const QList<ImportedNote>& notes, const QString& fileName,
                         const NoteProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

// The divider line between a day's text and an imported one.
QString ImportDivider(const QString& fileName);

} // namespace notes
