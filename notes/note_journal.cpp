/*
 * Turns one day's note into an iCalendar VJOURNAL and reads it back. MakeJournal writes the note
 * several times over: plain text in SUMMARY and DESCRIPTION, HTML in X-ALT-DESC, and the exact
 * document as base64 in RtfProperty. JournalNote reads these in order of fidelity, using
 * FindProperty and XValue to reach X- properties. JournalDay takes the day from DTSTART, and
 * JoinNotes and ComparableText serve merging a day's text with another.
 */
#include "notes/note_journal.h"

#include "notes/note_export.h"
#include "notes/note_formats.h"
#include "platform/rtf.h"

#include <QDateTime>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace notes {

namespace {

QString Utf8(const char* text)
{
    // A null pointer from a libical getter becomes an empty string.
    return text ? QString::fromUtf8(text) : QString();
}

// The first line with visible text, for a SUMMARY.
QString FirstLine(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (platform::HasVisibleText(line))
            return line.trimmed();
    return {};
}

} // namespace

ical::Component MakeJournal(const QString& key, const QByteArray& note, icaltimetype stamp)
{
    const QDate day = QDate::fromString(key, QStringLiteral("yyyyMMdd"));
    // The plain text as the search keeps it; the HTML from the document.
    const QString plain = platform::NotePlainText(note);
    ical::Component journal(icalcomponent_new_vjournal());
    icalcomponent* j = journal.get();
    icalcomponent_add_property(j, icalproperty_new_uid(JournalUid(key).toUtf8().constData()));
    icalcomponent_add_property(j, icalproperty_new_dtstamp(stamp));
    // The null date has its date flag set, so DTSTART is written as a DATE value, not a date-time.
    icaltimetype date = icaltime_null_date();
    date.year = day.year();
    date.month = day.month();
    date.day = day.day();
    icalcomponent_add_property(j, icalproperty_new_dtstart(date));
    // When no line has visible text, SUMMARY is empty.
    icalcomponent_add_property(j, icalproperty_new_summary(FirstLine(plain).toUtf8().constData()));
    icalcomponent_add_property(j, icalproperty_new_description(plain.toUtf8().constData()));
    icalproperty* html = icalproperty_new_x(NoteHtmlDocument(note).toUtf8().constData());
    icalproperty_set_x_name(html, "X-ALT-DESC");
    icalproperty_add_parameter(html, icalparameter_new_fmttype("text/html"));
    icalcomponent_add_property(j, html);
    // The RTF as a plain value of base64 text. With ENCODING=BASE64 a CalDAV
    // server built on vobject (Radicale) cannot write the journal back and
    // refuses it; files of earlier builds carry that parameter and read the same.
    icalproperty* rtf = icalproperty_new_x(note.toBase64().constData());
    icalproperty_set_x_name(rtf, RtfProperty);
    icalcomponent_add_property(j, rtf);
    return journal;
}

icalproperty* FindProperty(icalcomponent* c, icalproperty_kind kind, const char* xName)
{
    for (icalproperty* p = icalcomponent_get_first_property(c, kind); p;
         p = icalcomponent_get_next_property(c, kind)) {
        // Without an xName the first property of the kind wins; with one, names compare
        // case-insensitively, so "x-alt-desc" also matches.
        if (!xName)
            return p;
        const char* name = icalproperty_get_x_name(p);
        if (name && qstricmp(name, xName) == 0)
            return p;
    }
    return nullptr;
}

QString XValue(icalproperty* p)
{
    // Falls back to the generic value string when the property holds no X value.
    if (const char* x = icalproperty_get_x(p))
        return Utf8(x);
    return Utf8(icalproperty_get_value_as_string(p));
}

QDate JournalDay(icalcomponent* journal)
{
    const icaltimetype t = icalcomponent_get_dtstart(journal);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return {};
    // Dates and floating times keep their fields as written. Only UTC or zoned times pass through
    // epoch seconds into local time, e.g. 2020-03-01T23:30Z read in UTC+8 gives March 2.
    if (!t.is_date && (icaltime_is_utc(t) || t.zone)) {
        const time_t secs = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
        return QDateTime::fromSecsSinceEpoch(qint64(secs)).toLocalTime().date();
    }
    return QDate(t.year, t.month, t.day);
}

QByteArray JournalNote(icalcomponent* j)
{
    if (icalproperty* rtf = FindProperty(j, ICAL_X_PROPERTY, RtfProperty)) {
        // Our own export: the stored bytes exactly, whatever they are.
        const QByteArray bytes = QByteArray::fromBase64(XValue(rtf).toLatin1());
        // An empty decode, from an empty or unreadable value, falls through to the HTML.
        if (!bytes.isEmpty())
            return bytes;
    }
    if (icalproperty* html = FindProperty(j, ICAL_X_PROPERTY, "X-ALT-DESC")) {
        icalparameter* type = icalproperty_get_first_parameter(html, ICAL_FMTTYPE_PARAMETER);
        const char* fmt = type ? icalparameter_get_fmttype(type) : nullptr;
        if (fmt && qstricmp(fmt, "text/html") == 0) {
            const QString text = XValue(html);
            // HTML holding only markup or blanks does not count, so DESCRIPTION is tried next.
            if (platform::HasVisibleText(text))
                return NoteFromHtml(text);
        }
    }
    // DESCRIPTION comes before SUMMARY; a blank DESCRIPTION falls through to SUMMARY.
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

QByteArray JoinNotes(const QByteArray& first, const QString& divider, const QByteArray& second)
{
    QTextDocument doc, next;
    platform::LoadNoteDocument(first, doc);
    platform::LoadNoteDocument(second, next);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // The new block gets default formats, so the divider does not take on the style of the first
    // document's last character.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    if (!divider.isEmpty()) {
        c.insertText(divider);
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    // Inserting the second document as a fragment keeps its own formatting.
    c.insertFragment(QTextDocumentFragment(&next));
    return platform::WriteRtf(doc);
}

QString ComparableText(const QString& text)
{
    QString unified = text;
    // CRLF is replaced before a lone CR; the other order would turn each CRLF into two line feeds
    // and add blank lines.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    unified.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    unified.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Only trailing blanks go from each line, e.g. "a \r\n\r\nb\n\n" becomes "a\n\nb"; the
        // final trimmed() also drops blank lines at both ends.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace notes
