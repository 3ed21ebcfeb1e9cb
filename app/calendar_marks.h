#pragma once
// What the main window's calendar marks beside the dates: the 休/班 days (the
// built-in table with the user's data\holidays.ini) and the days of the shown
// month whose note holds text.

#include "lunar/off_days.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

// The built-in table with the days of the user's file added (lines
// "YYYY-MM-DD 休" or "YYYY-MM-DD 班", UTF-8 or GBK). Bad lines are skipped; a
// file that is missing, cannot be read or is larger than
// lunar::MaxUserFileBytes adds nothing, without a message.
lunar::OffDays ReadOffDays(const QString& path);

// Whether a note's plain text holds anything but blanks and line breaks: a
// note whose text was deleted is stored as the RTF of an empty document, which
// is not empty as bytes.
bool NoteTextShown(const QString& plainText);

// The days whose stored note has text, from a month's notes (day -> document).
QSet<int> DaysWithNoteText(const QMap<int, QByteArray>& notes);
