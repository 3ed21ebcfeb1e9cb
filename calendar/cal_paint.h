#pragma once
// Small painting helpers of the month calendar: the banded selection gradient,
// the weighted blend of a picture into the base image, weekday names and
// one-line text with an ellipsis.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

class QPainter;

namespace calendar {

enum class GradientDirection { TopToBottom, LeftToRight };

// Fills rect with count bands of solid colour running from start to end. Band k
// has the colour start + round((k + 1) * step) and spans round(k * size) to
// round((k + 1) * size); rounding is to nearest, halves to even. So the first
// band is one step past start and the last band is exactly end. Bands of zero
// size draw nothing; count < 1 draws nothing at all.
void FillGradient(QPainter& p, const QRect& rect, int count, GradientDirection direction,
                  const QColor& start, const QColor& end);

// Blends src into dest at origin, weighted weight mod 100 for src (so 100 acts
// as 0 and 150 as 50). Pixels of src equal to the key colour are left out; with
// no key given the key is src's top-left pixel. Both images end up as 32-bit RGB
// without alpha.
void BlendBitmap(QImage& dest, const QImage& src, QPoint origin, std::optional<QRgb> key,
                 unsigned weight);

// The same at origin (0, 0), faster for a dest that is mostly white:
// srcOverWhite is a white bitmap of src's size after BlendBitmap with the same
// src, key and weight, and every white pixel of dest takes its pixel from it.
void BlendBitmapOverWhite(QImage& dest, const QImage& src, const QImage& srcOverWhite, std::optional<QRgb> key,
                          unsigned weight);

// The locale of the calendar's weekday and month names. The program speaks
// Chinese only, so this is Simplified Chinese whatever the desktop's locale.
QLocale ProgramLocale();

// Weekday 1 = Sunday .. 7 = Saturday: the Chinese long name, or the one-character
// short name "日" .. "六". Any other weekday gives an empty text.
QString WeekDayName(int weekday, bool longName);

// Header text of grid column col for a cell of the given width: "W" over the
// week numbers (when shown), weekday names in columns 1..7 (Sunday first, or
// Monday first), long ones only when the cell is wide enough to hold them,
// nothing in the filler column.
QString HeaderCellText(int col, int cellWidth, bool showWeekNum, bool mondayFirst = false);

// A one-pixel line along the inside of rect's edges; one logical pixel thick at
// any device pixel ratio.
void DrawOutline(QPainter& p, const QRect& rect, const QColor& color);

// Draws text on one line inside rect, cut with an ellipsis when too wide.
void DrawTextLine(QPainter& p, const QRect& rect, int alignment, const QString& text);

// The same with the line's top at the given y (logical, may be fractional at a
// device pixel ratio other than 1) instead of a vertical alignment; only the
// horizontal part of alignment counts. Cut at rect's sides only: where the ink
// goes up and down is the caller's choice (the cells place it by its rows).
void DrawTextLineAt(QPainter& p, const QRect& rect, int alignment, qreal top, const QString& text);

// A line of text, cut with an ellipsis when wider than width, drawn in one
// colour into a transparent picture at a device pixel ratio, once (cached, GUI
// thread only). The line box starts at (Pad, Pad) in the picture; the margin
// holds ink that reaches beyond the box.
struct TextPicture {
    QImage Picture; // premultiplied alpha, at the device pixel ratio
    qreal Pad = 0;  // logical pixels, a whole number of device pixels
    int Width = 0;  // of the line box, logical pixels
    int Height = 0;
    // The device pixel rows that hold ink, counted from the line box's top;
    // InkBottom < InkTop when there is none. The columns likewise, counted from
    // the line box's left.
    int InkTop = 0;
    int InkBottom = -1;
    int InkLeft = 0;
    int InkRight = -1;
};
const TextPicture& TextPictureOf(const QFont& font, const QColor& color, const QString& text, int width, qreal dpr);

// The InkTop and InkBottom the text's picture has, uncut and in any colour,
// without keeping the picture (cached, GUI thread only).
std::pair<int, int> InkRowsOf(const QFont& font, const QString& text, qreal dpr);

// The device pixels of p's device that DrawTextLineAt (p, rect, alignment, top,
// text) covers with ink, in p's font and pen; an empty rectangle for no ink.
// The ink is measured, not taken from the font's metrics.
QRect LineInkBox(const QPainter& p, const QRect& rect, int alignment, qreal top, const QString& text);

// Draws text without wrapping (line breaks still start new lines), each line
// cut with an ellipsis when too wide, clipped to rect.
void DrawTextClipped(QPainter& p, const QRect& rect, int alignment, const QString& text);

} // namespace calendar
