/*
 * Writes the notes of a range of days to one file in one of four formats. MakeWriter picks a
 * Writer, and ExportNotes writes that writer's Head, then one Note for each day that
 * NoteStore::ForEachNote yields with visible text, then its Tail. All of it goes into a QSaveFile,
 * so path takes the new content only on commit. A cancel, a failed read or a failed write ends
 * without a commit, and any file already at path stays as it was.
 */
#include "notes/note_export.h"

#include "notes/note_ical.h"
#include "notes/note_journal.h"
#include "notes/note_store.h"
#include "notes/note_formats.h"
#include "platform/clock.h"
#include "platform/rtf.h"

#include <QDate>
#include <QSaveFile>

namespace notes {

namespace {

// The key must have the shape of eight digits, year then month then day; a key of any other shape
// gives an invalid QDate.
QDate DayOf(const QString& key)
{
    return QDate::fromString(key, QStringLiteral("yyyyMMdd"));
}

QString HtmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Writes the parts of one export: what comes before the notes, each note, what
// comes after.
class Writer {
public:
    virtual ~Writer() = default;
    // Head and Tail default to empty, so a format with nothing around its notes overrides only
    // Note.
    virtual QByteArray Head() { return {}; }
    virtual QByteArray Note(const QString& key, const QByteArray& data) = 0;
    virtual QByteArray Tail() { return {}; }
};

// Builds the iCalendar text around libical's own output: an empty calendar cut before its END
// line, each day's journal serialized alone, then the END line from Tail.
class IcsWriter : public Writer {
public:
    IcsWriter()
    {
        // The stamp is taken once, in UTC, when the writer is made, and every journal of this
        // export is given the same one.
        const QDateTime now = platform::Now().toUTC();
        FStamp = icaltime_from_timet_with_zone(now.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    }
    QByteArray Head() override
    {
        // libical writes the calendar with its properties; the journals go
        // between its lines and its END line.
        ical::Component cal(icalcomponent_new_vcalendar());
        icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Dorvel//dorvel-notes//ZH"));
        icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
        icalproperty* name = icalproperty_new_x("Dorvel桌面日历记事");
        icalproperty_set_x_name(name, "X-WR-CALNAME");
        icalcomponent_add_property(cal.get(), name);
        // The _r function hands ownership of the string to the caller, and ical::String frees it
        // when it goes out of scope.
        const ical::String text(icalcomponent_as_ical_string_r(cal.get()));
        QByteArray all(text.get());
        const QByteArray end("END:VCALENDAR\r\n");
        // The line is cut only when the text ends with exactly this END line; Tail writes the same
        // line back after the journals.
        if (all.endsWith(end))
            all.chop(end.size());
        return all;
    }
    QByteArray Note(const QString& key, const QByteArray& data) override
    {
        // Each day is its own component, freed at the end of this call, so only its text goes into
        // the file.
        const ical::Component journal = MakeJournal(key, data, FStamp);
        const ical::String text(icalcomponent_as_ical_string_r(journal.get()));
        return QByteArray(text.get());
    }
    QByteArray Tail() override { return "END:VCALENDAR\r\n"; }

private:
    icaltimetype FStamp;
};

class HtmlWriter : public Writer {
public:
    QByteArray Head() override
    {
        // The .note p rule matches the div that NoteHtmlBlock wraps around each note; pre-wrap
        // keeps the note's line breaks and spaces.
        return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                              "<title>Dorvel桌面日历记事</title>\n<style>\n"
                              "body { font-family: sans-serif; max-width: 48em; margin: 2em auto; padding: 0 1em; }\n"
                              "h2 { font-size: 1.1em; color: #800000; border-bottom: 1px solid #D8E3F3; }\n"
                              ".note p { margin: 0; white-space: pre-wrap; }\n"
                              "</style>\n</head>\n<body>\n<h1>Dorvel桌面日历记事</h1>\n")
            .toUtf8();
    }
    QByteArray Note(const QString& key, const QByteArray& data) override
    {
        // The section id is d followed by the day key, so a link can point at one day. The heading
        // is plain text and is escaped, while NoteHtmlBlock already returns HTML.
        return QStringLiteral("<section id=\"d%1\">\n<h2>%2</h2>\n%3\n</section>\n")
            .arg(key, HtmlEscaped(DayHeading(DayOf(key))), NoteHtmlBlock(data))
            .toUtf8();
    }
    QByteArray Tail() override { return "</body>\n</html>\n"; }
};

class MarkdownWriter : public Writer {
public:
    QByteArray Head() override { return QStringLiteral("# Dorvel桌面日历记事\n\n").toUtf8(); }
    QByteArray Note(const QString& key, const QByteArray& data) override
    {
        // The Markdown is trimmed and given one newline, and the format string adds another, so
        // each day ends with exactly one blank line before the next heading.
        return QStringLiteral("## %1\n\n%2\n").arg(DayHeading(DayOf(key)), NoteMarkdown(data).trimmed() + QLatin1Char('\n')).toUtf8();
    }
};

class TextWriter : public Writer {
public:
    QByteArray Note(const QString& key, const QByteArray& data) override
    {
        // Plain text has no head or tail. Each day is its heading, a rule of twenty dashes, the
        // trimmed text, and a blank line.
        return QStringLiteral("%1\n%2\n%3\n\n")
            .arg(DayHeading(DayOf(key)), QString(20, QChar(u'—')), platform::NotePlainText(data).trimmed())
            .toUtf8();
    }
};

// A value outside the four cases returns an empty pointer, and ExportNotes uses the writer without
// testing it, so every ExportFormat needs a case here.
std::unique_ptr<Writer> MakeWriter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Ics: return std::make_unique<IcsWriter>();
    case ExportFormat::Html: return std::make_unique<HtmlWriter>();
    case ExportFormat::Markdown: return std::make_unique<MarkdownWriter>();
    case ExportFormat::Text: return std::make_unique<TextWriter>();
    }
    return {};
}

} // namespace

bool ParseExportFormat(const QString& name, ExportFormat& format)
{
    // The name must equal a suffix exactly, so the match is case sensitive: "md" gives Markdown
    // and "MD" fails. On failure, format is left unchanged.
    for (const ExportFormat f : {ExportFormat::Ics, ExportFormat::Html, ExportFormat::Markdown, ExportFormat::Text}) {
        if (name == ExportSuffix(f)) {
            format = f;
            return true;
        }
    }
    return false;
}

QString ExportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Ics: return QStringLiteral("ics");
    case ExportFormat::Html: return QStringLiteral("html");
    case ExportFormat::Markdown: return QStringLiteral("md");
    case ExportFormat::Text: return QStringLiteral("txt");
    }
    return {};
}

QString JournalUid(const QString& dayKey)
{
    return QStringLiteral("note-%1@dorvel-calendar").arg(dayKey);
}

ExportResult ExportNotes(const QSqlDatabase& db, ExportFormat format, const QString& fromKey, const QString& toKey,
                         const QString& path, const NoteProgress& progress, const std::atomic<bool>* cancel)
{
    ExportResult r;
    // Days are counted only when progress is given. total includes days skipped for lack of text,
    // because done rises for every day visited.
    const int total = progress ? NoteStore(db).CountDays(fromKey, toKey) : 0;
    int done = 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
        return r;
    }
    const std::unique_ptr<Writer> writer = MakeWriter(format);
    // write returns -1 on failure. The callback returns written, so a failed write also stops
    // ForEachNote.
    bool written = file.write(writer->Head()) >= 0;
    QString error;
    const bool read = NoteStore(db).ForEachNote(fromKey, toKey, [&](const QString& key, const QByteArray& data) {
        // Returning false stops the iteration, and cancelled is tested before read afterwards, so
        // a cancel is reported as a cancel.
        if (cancel && *cancel) {
            r.cancelled = true;
            return false;
        }
        if (progress)
            progress(++done, total);
        // A day with no visible text still advances progress, but it is not written and not
        // counted in r.notes.
        if (!platform::NoteHasText(data))
            return true;
        ++r.notes;
        written = file.write(writer->Note(key, data)) >= 0;
        return written;
    }, &error);
    // The tail is written even after a cancel or a failed read; those branches then discard the
    // whole file with cancelWriting.
    written = written && file.write(writer->Tail()) >= 0;
    if (r.cancelled) {
        file.cancelWriting();
        r.error = QStringLiteral("导出已取消");
        return r;
    }
    if (!read) {
        file.cancelWriting();
        r.error = QStringLiteral("读取记事失败：%1").arg(error);
        return r;
    }
    // commit runs only when every write succeeded. It moves the temporary file to path, and a
    // failed commit gets the same message as a failed write.
    if (!written || !file.commit()) {
        r.error = QStringLiteral("无法写入 %1：%2").arg(path, file.errorString());
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace notes
