#pragma once
// Finding notes: the days whose note holds a text, and the notes of earlier
// years on the day of the year (往年今日). Reads only; any thread may call,
// with a connection of its own.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace notes {

struct NoteHit {
    QDate day;
    QString excerpt;     // one line of the note around its first match
    int matchStart = -1; // the match in excerpt; -1 when there is none
    int matchLength = 0;
};

struct SearchResult {
    bool ok = false;
    // The index is damaged: build it again (NoteIndexing::Start(true)). The
    // hits then come from reading every note, when the notes could be read.
    bool damaged = false;
    QList<NoteHit> hits;  // newest first
    QString error;
};

// The days whose note's text contains query (blanks at either end dropped),
// Latin letters of either case alike, newest first, at most limit (-1: all).
// Three characters and more are looked up in the full-text index, one or two
// there and in the texts' last characters (when very common, in the plain
// texts); without them (a database that could not be written
// since an older build), or with them damaged, every note is read.
SearchResult SearchNotes(const QSqlDatabase& db, const QString& query, int limit = -1);

// 往年今日: the notes, not empty, of earlier years on the same Gregorian day as
// day and on the same lunar day (a leap month only in its leap month), newest
// first.
SearchResult NotesOnThisDay(const QSqlDatabase& db, const QDate& day);

// A hit for the day's text: the excerpt around the first match of query (at
// the text's start when there is none), on one line.
NoteHit MakeHit(const QDate& day, const QString& text, const QString& query);

// The date of a day key, or an invalid date.
QDate DateOfKey(const QString& key);

} // namespace notes
