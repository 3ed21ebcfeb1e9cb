#pragma once
// A stored note in other formats: its HTML, its Markdown, and a note document
// made from another program's HTML or plain text. All go through the RTF
// reader and writer of platform/rtf.h. Needs a QGuiApplication (text documents
// use fonts). The plain text is platform::NotePlainText, the one the search
// keeps.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace notes {

// The note as a whole HTML document (what Qt's rich text writes).
QString NoteHtmlDocument(const QByteArray& note);
// The note as HTML to put inside a page: the content of its body in a <div>
// that carries the body's default style.
QString NoteHtmlBlock(const QByteArray& note);
// The note as Markdown.
QString NoteMarkdown(const QByteArray& note);

// A note document (RTF) with the text of an HTML document or of plain text.
QByteArray NoteFromHtml(const QString& html);
QByteArray NoteFromPlainText(const QString& text);

// The day as a heading names it: "2024年2月10日 星期六 农历甲辰年正月初一".
QString DayHeading(const QDate& day);

} // namespace notes
