#pragma once
// The note document is stored as RTF. The writer keeps the text, the character
// formatting and the paragraphs with their alignment of a QTextDocument; the
// reader reads that back and also RTF as a Windows rich-edit control writes it.
//
// Kept: font family; size, in points or in pixels (as half-points at 96 dots
// per inch, so an odd pixel size comes back within a third of a pixel) or
// relative to the document's font (as the size it resolves to); bold; italic;
// underline with its style (single, dash, dot, dash-dot, dash-dot-dot, wave);
// strike-out; superscript and subscript; small and all capitals; text and
// background colour.
// Dropped, since RTF has no word for them or the note has no use for them:
// weights between normal and bold (written as one or the other), overline,
// letter and word spacing, lower-case and capitalised text transforms, the
// fixed-pitch flag (the family stays), vertical alignment other than super-
// and subscript, underline colour, colour transparency (a transparent colour
// is no colour, a half-transparent one is written opaque), and a link's target
// and tool tip (its text, colour and underline stay).

#include <QByteArray>
#include <QStringView>

class QTextDocument;

namespace platform {

// The whole document as RTF. Characters outside ASCII are written as \uN with an
// ASCII fallback, so nothing depends on a code page.
QByteArray WriteRtf(const QTextDocument& doc);

// True when the bytes begin (after white space or a byte-order mark) with "{\rtf".
bool LooksLikeRtf(const QByteArray& bytes);

// Replaces the document's content with the RTF document. Damaged input (unbalanced
// braces, huge numbers, deep nesting, truncated escapes) reads as far as it makes
// sense and never fails; returns false only when the bytes are not RTF at all.
bool ReadRtf(const QByteArray& bytes, QTextDocument& doc);

// Replaces the content with a stored note: RTF when it looks like RTF, else plain
// text (UTF-8 when valid, else GBK). Empty bytes give an empty document.
void LoadNoteDocument(const QByteArray& bytes, QTextDocument& doc);

// Whether the note that LoadNoteDocument would load holds any character other
// than white space (blanks, tabs, line and paragraph breaks). An RTF note is
// read only up to its first such character, and no document is built: cheap
// enough for a month of notes at every month step.
bool NoteHasText(const QByteArray& bytes);

// The text of a stored note as LoadNoteDocument would show it, a line feed
// between paragraphs, without building a document (any thread may call it).
QString NotePlainText(const QByteArray& bytes);

// Whether the text holds any character other than white space: the test
// NoteHasText makes of a note's text, for a text already in hand.
bool HasVisibleText(QStringView text);

} // namespace platform
