#pragma once
// One day's note as an iCalendar VJOURNAL and back, shared by the .ics export
// and import and by the sync. A journal's day is the date of its DTSTART; its
// note is our own RTF when it carries one, else its HTML (X-ALT-DESC;
// FMTTYPE=text/html), else its DESCRIPTION (else its SUMMARY). Needs a
// QGuiApplication (text documents use fonts).

#include "notes/note_ical.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace notes {

// A VJOURNAL of the day's note (day key and document): UID, DTSTAMP, a
// DTSTART date, SUMMARY (the first line with text), DESCRIPTION (the plain
// text), X-ALT-DESC (its HTML) and the document itself in X-DORVEL-RTF.
ical::Component MakeJournal(const QString& key, const QByteArray& note, icaltimetype stamp);

// The first property of the kind (an X- property by its name), or null.
icalproperty* FindProperty(icalcomponent* c, icalproperty_kind kind, const char* xName = nullptr);
// The value of an X- property, its escapes undone.
QString XValue(icalproperty* p);

// The day of the journal's DTSTART (invalid when it has none): a date as it
// stands; a time in UTC or in a zone the file defines, in the local time zone;
// a floating time as it stands.
QDate JournalDay(icalcomponent* journal);
// The journal's note document; empty when it holds no text.
QByteArray JournalNote(icalcomponent* journal);

// The first document, then the divider on a line of its own (none when empty),
// then the second document.
QByteArray JoinNotes(const QByteArray& first, const QString& divider, const QByteArray& second);

// A text as compared: line ends as line feeds, lines without trailing blanks,
// no blank lines at either end.
QString ComparableText(const QString& text);

} // namespace notes
