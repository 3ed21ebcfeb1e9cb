#pragma once
// A day's note as the server holds it: one iCalendar resource per day,
// "YYYYMMDD.ics", holding one VJOURNAL with the day's fixed UID, DTSTART as a
// date, SUMMARY (the first line), DESCRIPTION (the plain text), X-ALT-DESC
// (the HTML) and the note's RTF in X-DORVEL-RTF (base64 text), with
// X-DORVEL-TEXT-HASH, the hash of the plain text the RTF was made from.
//
// Read back, the RTF is the note while the hash still matches DESCRIPTION.
// When another client edited DESCRIPTION only, the hash no longer matches and
// DESCRIPTION is the note: it loses its formatting rather than the edit.
// Contents are compared by the hash of their plain text, never by bytes
// (servers re-fold and reorder the lines). Needs a QGuiApplication.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace notesync {

// The property with the hash of the plain text the RTF was made from.
inline constexpr char TextHashProperty[] = "X-DORVEL-TEXT-HASH";

// The hash of a plain text as compared (notes::ComparableText): 16 hex digits.
QByteArray TextHash(const QString& plainText);
// The hash of a note document's plain text.
QByteArray NoteTextHash(const QByteArray& note);

// The file name of a day's resource: "20240210.ics".
QString JournalFileName(const QString& dayKey);
// The day key of one of our UIDs (notes::JournalUid); empty for any other UID.
QString DayOfUid(const QString& uid);

// The calendar resource of the day's note.
QByteArray JournalResource(const QString& dayKey, const QByteArray& note);

struct ParsedResource {
    bool ok = false;       // iCalendar with at least one VJOURNAL that has a day
    QString error;
    bool own = false;      // one of our days' resources (our UID)
    QString day;           // own: the day key of the UID
    QByteArray note;       // own: the note it holds; empty when it holds no text
    // own: the text of the other journals the resource holds besides ours (an
    // odd client or a hand edit put them there), joined in order; they belong
    // to the resource's day whatever their DTSTART. Empty when none has text.
    QByteArray others;
    QMap<QString, QByteArray> foreign; // another client's: day key -> its journals' text of that day
};
// Reads a resource of the collection. Ours is the first journal with one of
// our UIDs. Another client's resource (other UIDs) gives its journals' notes
// by the day of their DTSTART, those of one day joined in order; journals
// without text are left out.
ParsedResource ParseJournalResource(const QByteArray& ics);

} // namespace notesync
