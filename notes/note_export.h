#pragma once
// Writing the notes out: iCalendar (one VJOURNAL per day, with the note's own
// RTF so that our import gets it back exactly), one HTML page, Markdown or
// plain text, all UTF-8. Days whose note holds no visible text are left out.
// The file is written under a temporary name and takes its own name only when
// complete, so a full disk or a kill never leaves half an export behind.

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>

namespace notes {

enum class ExportFormat { Ics, Html, Markdown, Text };

// "ics", "html", "md" or "txt"; false for any other name.
bool ParseExportFormat(const QString& name, ExportFormat& format);
// The file name suffix of the format, without the dot.
QString ExportSuffix(ExportFormat format);

// The property that carries the note's RTF in our VJOURNALs (base64).
inline constexpr char RtfProperty[] = "X-DORVEL-RTF";
// The UID of a day's VJOURNAL: the same for the day in every export.
QString JournalUid(const QString& dayKey);

// Told after each day of an export or an import: the days done and the days
// in all.
using NoteProgress = std::function<void(int done, int total)>;

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    int notes = 0; // days written
    QString error;
};
// Writes the notes of the days fromKey through toKey (day keys; empty for no
// bound). Once cancel becomes true it stops, and the file is not written.
ExportResult ExportNotes(const QSqlDatabase& db, ExportFormat format, const QString& fromKey, const QString& toKey,
                         const QString& path, const NoteProgress& progress = {},
                         const std::atomic<bool>* cancel = nullptr);

} // namespace notes
