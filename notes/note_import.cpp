/*
 * Reads iCalendar files into one note per day and merges them into the store. ReadIcsNotes checks
 * size and UTF-8, parses with libical, takes every VJOURNAL of every calendar, and joins journals
 * of the same day, returning the days in key order. ImportNotes saves new days as they are and
 * skips days whose text already holds the import. For any other day it keeps the old text in the
 * history, then appends the import under a divider line.
 */
#include "notes/note_import.h"

#include "notes/note_export.h"
#include "notes/note_history.h"
#include "notes/note_ical.h"
#include "notes/note_journal.h"
#include "notes/note_store.h"
#include "notes/note_formats.h"
#include "platform/rtf.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

namespace notes {

namespace {

// Whether the day's text already holds the imported one: the whole of it, or
// one of its parts between divider lines of earlier imports.
bool AlreadyHolds(const QString& stored, const QString& imported)
{
    const QString wanted = ComparableText(imported);
    // The pattern matches any whole line that ImportDivider makes, whatever the file name, so the
    // split separates the parts added by earlier imports.
    static const QRegularExpression divider(QStringLiteral("^—— 以下导入自 .* ——$"),
                                            QRegularExpression::MultilineOption);
    if (ComparableText(stored) == wanted)
        return true;
    for (const QString& part : stored.split(divider))
        if (ComparableText(part) == wanted)
            return true;
    return false;
}

IcsNotes Refused(const QString& error)
{
    IcsNotes r;
    r.error = error;
    return r;
}

QString TooLarge()
{
    // Integer division gives the limit in whole megabytes.
    return QStringLiteral("文件太大（超过 %1 MB），不能导入").arg(MaxImportBytes / (1024 * 1024));
}

} // namespace

QString ImportDivider(const QString& fileName)
{
    return QStringLiteral("—— 以下导入自 %1 ——").arg(fileName);
}

IcsNotes ReadIcsNotes(const QByteArray& input)
{
    if (input.size() > MaxImportBytes)
        return Refused(TooLarge());
    IcsNotes r;
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8.decode(bytes));
    if (utf8.hasError() || bytes.contains('\0')) {
        r.error = QStringLiteral("文件不是 UTF-8 编码的 iCalendar 文件，不能导入");
        return r;
    }
    ical::Component root(icalparser_parse_string(bytes.constData()));
    QList<icalcomponent*> calendars;
    // libical returns a VCALENDAR for input with one calendar and an XROOT component holding them
    // for input with several; anything else, or a failed parse, gives no calendars.
    if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root.get());
    } else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.append(c);
    }
    if (calendars.isEmpty()) {
        r.error = QStringLiteral("文件不是 iCalendar 日历文件，不能导入");
        return r;
    }
    QMap<QString, QByteArray> byDay;
    int journals = 0;
    for (icalcomponent* cal : calendars) {
        for (icalcomponent* j = icalcomponent_get_first_component(cal, ICAL_VJOURNAL_COMPONENT); j;
             j = icalcomponent_get_next_component(cal, ICAL_VJOURNAL_COMPONENT)) {
            ++journals;
            const QDate day = JournalDay(j);
            const QByteArray note = day.isValid() ? JournalNote(j) : QByteArray();
            // The calendar's years only.
            if (!day.isValid() || day.year() < 1 || day.year() > 2100 || !platform::NoteHasText(note)) {
                ++r.skipped;
                continue;
            }
            const QString key = NoteStore::DayKey(day);
            const auto it = byDay.find(key);
            // A later journal of the same day is joined to the earlier one with an empty divider.
            if (it == byDay.end())
                byDay.insert(key, note);
            else
                *it = JoinNotes(*it, {}, note);
        }
    }
    if (journals == 0) {
        r.error = QStringLiteral("文件里没有记事（VJOURNAL），不能导入");
        return r;
    }
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
        r.notes.append({it.key(), it.value()});
    r.ok = true;
    return r;
}

IcsNotes ReadIcsFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refused(QStringLiteral("无法读取 %1：%2").arg(path, file.errorString()));
    if (file.size() > MaxImportBytes)
        return Refused(TooLarge());
    return ReadIcsNotes(file.readAll());
}

ImportResult ImportNotes(const QSqlDatabase& db, const QList<ImportedNote>& notes, const QString& fileName,
                         const NoteProgress& progress, const std::atomic<bool>* cancel)
{
    ImportResult r;
    NoteStore store(db);
    NoteHistory history(db);
    // One day: its text before kept first, then the day stored in one save.
    auto importOne = [&](const ImportedNote& note) {
        const NoteStore::LoadResult stored = store.Load(note.key);
        if (!stored.ok) {
            r.error = stored.error;
            return false;
        }
        QByteArray result = note.rtf;
        // A day with no stored note, or one without visible text, is replaced outright and counted
        // as added.
        const bool merge = stored.found && platform::NoteHasText(stored.data);
        if (merge) {
            // Identical bytes, or a stored text that already holds the imported text, leave the
            // day untouched, so importing the same file twice adds nothing.
            if (stored.data == note.rtf
                || AlreadyHolds(platform::NotePlainText(stored.data), platform::NotePlainText(note.rtf))) {
                ++r.unchanged;
                return true;
            }
            // The old text is kept before the save, so a failed keep ends the import before this
            // day changes.
            if (!history.Keep(note.key, stored.data, ReasonImport(fileName), &r.error))
                return false;
            result = JoinNotes(stored.data, ImportDivider(fileName), note.rtf);
        }
        if (!store.Save(note.key, result, &r.error))
            return false;
        ++(merge ? r.merged : r.added);
        return true;
    };
    int done = 0;
    for (const ImportedNote& note : notes) {
        // Cancel is checked before each day, so days already imported stay imported.
        if (cancel && *cancel) {
            r.cancelled = true;
            r.error = QStringLiteral("导入已取消");
            return r;
        }
        if (!importOne(note))
            return r;
        if (progress)
            progress(++done, int(notes.size()));
    }
    r.ok = true;
    return r;
}

} // namespace notes
