#pragma once
// Vertical placement of the texts of a calendar cell by the rows their glyphs
// really cover. The CJK fonts substituted on Linux have line metrics far taller
// than their ink (12-pixel Noto Serif CJK: ascent 14 and descent 3, but 12 or 13
// rows of ink), so texts placed by ascent and descent overflow a 26-pixel cell.
// Everything here counts in device pixels, so it holds at any device pixel ratio.

#include <QFont>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <optional>

namespace calendar {

// Rows of device pixels that hold ink, relative to the row at which the line's
// top is drawn (DrawTextLineAt).
struct InkRows {
    int Top = 0;
    int Bottom = -1; // Bottom < Top: no ink at all

    bool IsEmpty() const { return Bottom < Top; }
    int Height() const { return IsEmpty() ? 0 : Bottom - Top + 1; }
    InkRows United(const InkRows& other) const;
    InkRows Moved(int rows) const { return IsEmpty() ? *this : InkRows{Top + rows, Bottom + rows}; }
};

// The rows the text covers when DrawTextLineAt draws it on a bitmap of device
// pixel ratio dpr, found by drawing it once (results are cached).
InkRows MeasureInk(const QFont& font, const QString& text, qreal dpr);

// Where the two texts of a day cell go. Rows are device pixel rows of the cell.
struct DayCellTexts {
    int DayTop = 0;  // row at which the day number's line is drawn
    int CnTop = 0;   // row at which the lunar text's line is drawn
    InkRows DayInk; // rows of the cell the day number's ink covers
    InkRows CnInk;  // rows of the cell the lunar text's ink covers
    QFont CnFont;    // the lunar font, made smaller only where the cell is too low
};

// Places the day number above the lunar text so that both lie whole inside a
// cell of cellRows device rows: no ink on the cell's first or last row and at
// least one free row between the two texts. Spare rows widen the gap a little
// and are shared out above and below, so the pair sits in the middle of the
// cell. Texts of one font line up from cell to cell: each text's ink is taken
// together with the ink of the characters the font usually shows there (the
// digits, typical lunar characters). Where the cell is too low even for that,
// the lunar font steps down a pixel at a time (to 8 pixels at most); in a cell
// lower still the texts are centred and cut.
DayCellTexts PlaceDayCellTexts(int cellRows, qreal dpr, const QFont& dayFont, const QString& dayText,
                                const QFont& cnFont, const QString& cnText);

// The corners where the small marks of a day cell go: the 休/班 mark at the top
// right, the dot of a day with a note at the bottom left, the mark of the
// user's own date at the top left, the flag of a day that wants the user's
// look at the bottom right.
enum class Corner { TopRight, BottomLeft, TopLeft, BottomRight };

// Where a mark whose ink is markSize device pixels goes in a cell of cellSize
// device pixels: the top-left device pixel of its ink. It keeps edge free
// pixels from the cell's edges and gap free pixels from the ink of every text
// in texts (boxes of device pixels of the cell, as LineInkBox gives them), so
// it neither covers nor touches them. It sits in its corner when it can, else
// as near to it as it can along the cell's side (down from a top corner, up
// from a bottom one); none when the cell has no such place.
std::optional<QPoint> PlaceCornerMark(QSize cellSize, QSize markSize, Corner corner, int edge, int gap,
                                      std::initializer_list<QRect> texts);

// The row at which to draw a line whose ink should start at row firstRow.
inline int TopForInkAt(int firstRow, const InkRows& ink)
{
    return firstRow - ink.Top;
}

} // namespace calendar
