#include "notes/note_import.h"

#include "notes/note_export.h"
#include "notes/note_history.h"
#include "notes/note_ical.h"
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
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimeZone>

namespace notes {

namespace {

// The day of a DTSTART: a date as it stands; a time in UTC or in a zone the
// file defines, in the local time zone; a floating time as it stands.
QDate DayOfStart(icaltimetype t)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return {};
    if (!t.is_date && (icaltime_is_utc(t) || t.zone)) {
        const time_t secs = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
        return QDateTime::fromSecsSinceEpoch(qint64(secs)).toLocalTime().date();
    }
    return QDate(t.year, t.month, t.day);
}

QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The first property of the kind (an X- property by its name), or null.
icalproperty* FindProperty(icalcomponent* c, icalproperty_kind kind, const char* xName = nullptr)
{
    for (icalproperty* p = icalcomponent_get_first_property(c, kind); p;
         p = icalcomponent_get_next_property(c, kind)) {
        if (!xName)
            return p;
        const char* name = icalproperty_get_x_name(p);
        if (name && qstricmp(name, xName) == 0)
            return p;
    }
    return nullptr;
}

// The value of an X- property, its escapes undone.
QString XValue(icalproperty* p)
{
    if (const char* x = icalproperty_get_x(p))
        return Utf8(x);
    return Utf8(icalproperty_get_value_as_string(p));
}

QByteArray JournalNote(icalcomponent* j)
{
    if (icalproperty* rtf = FindProperty(j, ICAL_X_PROPERTY, RtfProperty)) {
        // Our own export: the stored bytes exactly, whatever they are.
        const QByteArray bytes = QByteArray::fromBase64(XValue(rtf).toLatin1());
        if (!bytes.isEmpty())
            return bytes;
    }
    if (icalproperty* html = FindProperty(j, ICAL_X_PROPERTY, "X-ALT-DESC")) {
        icalparameter* type = icalproperty_get_first_parameter(html, ICAL_FMTTYPE_PARAMETER);
        const char* fmt = type ? icalparameter_get_fmttype(type) : nullptr;
        if (fmt && qstricmp(fmt, "text/html") == 0) {
            const QString text = XValue(html);
            if (platform::HasVisibleText(text))
                return NoteFromHtml(text);
        }
    }
    for (const icalproperty_kind kind : {ICAL_DESCRIPTION_PROPERTY, ICAL_SUMMARY_PROPERTY}) {
        if (icalproperty* p = FindProperty(j, kind)) {
            // The typed getters undo the escapes of a TEXT value.
            const QString plain = kind == ICAL_DESCRIPTION_PROPERTY ? Utf8(icalproperty_get_description(p))
                                                                    : Utf8(icalproperty_get_summary(p));
            if (platform::HasVisibleText(plain))
                return NoteFromPlainText(plain);
        }
    }
    return {};
}

// Appends a document after another, on a paragraph of its own.
QByteArray Joined(const QByteArray& first, const QString& divider, const QByteArray& second)
{
    QTextDocument doc, next;
    platform::LoadNoteDocument(first, doc);
    platform::LoadNoteDocument(second, next);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    if (!divider.isEmpty()) {
        c.insertText(divider);
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    c.insertFragment(QTextDocumentFragment(&next));
    return platform::WriteRtf(doc);
}

// A text as compared: lines without trailing blanks, no blank lines at either end.
QString Comparable(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Whether the day's text already holds the imported one: the whole of it, or
// one of its parts between divider lines of earlier imports.
bool AlreadyHolds(const QString& stored, const QString& imported)
{
    const QString wanted = Comparable(imported);
    static const QRegularExpression divider(QStringLiteral("^—— 以下导入自 .* ——$"),
                                            QRegularExpression::MultilineOption);
    if (Comparable(stored) == wanted)
        return true;
    for (const QString& part : stored.split(divider))
        if (Comparable(part) == wanted)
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
            const QDate day = DayOfStart(icalcomponent_get_dtstart(j));
            const QByteArray note = day.isValid() ? JournalNote(j) : QByteArray();
            // The calendar's years only.
            if (!day.isValid() || day.year() < 1 || day.year() > 2100 || !platform::NoteHasText(note)) {
                ++r.skipped;
                continue;
            }
            const QString key = NoteStore::DayKey(day);
            const auto it = byDay.find(key);
            if (it == byDay.end())
                byDay.insert(key, note);
            else
                *it = Joined(*it, {}, note);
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
        const bool merge = stored.found && platform::NoteHasText(stored.data);
        if (merge) {
            if (stored.data == note.rtf
                || AlreadyHolds(platform::NotePlainText(stored.data), platform::NotePlainText(note.rtf))) {
                ++r.unchanged;
                return true;
            }
            if (!history.Keep(note.key, stored.data, ReasonImport(fileName), &r.error))
                return false;
            result = Joined(stored.data, ImportDivider(fileName), note.rtf);
        }
        if (!store.Save(note.key, result, &r.error))
            return false;
        ++(merge ? r.merged : r.added);
        return true;
    };
    int done = 0;
    for (const ImportedNote& note : notes) {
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
