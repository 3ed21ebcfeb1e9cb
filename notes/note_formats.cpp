/*
 * Converts stored RTF notes to HTML or Markdown by loading them into a QTextDocument through
 * platform::LoadNoteDocument. It converts HTML or plain text back by filling a document and
 * writing it with platform::WriteRtf. DayHeading builds the date, the weekday and, when the lunar
 * calendar can place the day, its lunar year and date.
 */
#include "notes/note_formats.h"

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "platform/rtf.h"

#include <QRegularExpression>
#include <QTextDocument>

namespace notes {

namespace {

QString WeekdayName(const QDate& day)
{
    static const char16_t names[] = u"一二三四五六日";
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so dayOfWeek - 1 indexes the seven
    // characters in that order.
    return QStringLiteral("星期") + QChar(names[day.dayOfWeek() - 1]);
}

// One text of the note, read from the document it loads as.
template <typename Text>
QString FromDocument(const QByteArray& note, Text text)
{
    QTextDocument doc;
    platform::LoadNoteDocument(note, doc);
    return text(doc);
}

} // namespace

QString NoteHtmlDocument(const QByteArray& note)
{
    return FromDocument(note, [](const QTextDocument& doc) { return doc.toHtml(); });
}

QString NoteHtmlBlock(const QByteArray& note)
{
    const QString html = NoteHtmlDocument(note);
    // The match is greedy, and with DotMatchesEverything it spans lines from the body tag to the
    // last closing body tag. Capture 1 holds the tag's attributes, such as its style, which move
    // onto the div.
    static const QRegularExpression body(QStringLiteral("<body([^>]*)>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = body.match(html);
    if (!m.hasMatch())
        return QStringLiteral("<div class=\"note\">%1</div>").arg(html);
    return QStringLiteral("<div class=\"note\"%1>%2</div>").arg(m.captured(1), m.captured(2).trimmed());
}

QString NoteMarkdown(const QByteArray& note)
{
    return FromDocument(note, [](const QTextDocument& doc) { return doc.toMarkdown(); });
}

QByteArray NoteFromHtml(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return platform::WriteRtf(doc);
}

QByteArray NoteFromPlainText(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return platform::WriteRtf(doc);
}

QString DayHeading(const QDate& day)
{
    QString heading = QStringLiteral("%1年%2月%3日 %4").arg(day.year()).arg(day.month()).arg(day.day()).arg(WeekdayName(day));
    double value = 0;
    // Without a date that EncodeDate accepts and a non-empty lunar day, the heading keeps only its
    // Gregorian part.
    if (lunar::EncodeDate(day.year(), day.month(), day.day(), value)) {
        lunar::TChnCal cal;
        cal.SetDate(value);
        if (!cal.FCnDay.empty())
            heading += QStringLiteral(" 农历%1年%2").arg(QString::fromStdString(cal.FCnYearGanZhi),
                                                         QString::fromStdString(cal.CnDateText()));
    }
    return heading;
}

} // namespace notes
