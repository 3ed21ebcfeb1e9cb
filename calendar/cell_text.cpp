#include "calendar/cell_text.h"

#include "calendar/cal_paint.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace calendar {

InkRows InkRows::United(const InkRows& other) const
{
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return {std::min(Top, other.Top), std::max(Bottom, other.Bottom)};
}

InkRows MeasureInk(const QFont& font, const QString& text, qreal dpr)
{
    if (text.isEmpty() || dpr <= 0)
        return {};
    // The rows of the picture DrawTextLineAt copies that are not transparent.
    const auto [top, bottom] = InkRowsOf(font, text, dpr);
    return {top, bottom};
}

namespace {

// Characters each text usually shows in its place, so that the texts of one
// row share their baselines whatever their own glyphs reach.
const QString& DayReference()
{
    static const QString s = QStringLiteral("0123456789");
    return s;
}

const QString& LunarReference()
{
    static const QString s = QStringLiteral("初十廿正冬腊闰月节");
    return s;
}

QFont OnePixelSmaller(const QFont& font)
{
    QFont smaller(font);
    smaller.setPixelSize(std::max(1, QFontInfo(font).pixelSize() - 1));
    return smaller;
}

constexpr int SmallestLunarPixels = 8;

} // namespace

DayCellTexts PlaceDayCellTexts(int cellRows, qreal dpr, const QFont& dayFont, const QString& dayText,
                                const QFont& cnFont, const QString& cnText)
{
    constexpr int Edge = 1;   // free rows at the top and at the bottom of the cell
    constexpr int MinGap = 1; // free rows between the two texts

    const InkRows day = MeasureInk(dayFont, DayReference(), dpr).United(MeasureInk(dayFont, dayText, dpr));
    DayCellTexts placed;
    placed.CnFont = cnFont;
    InkRows cn;
    int spare = 0;
    for (;;) {
        cn = MeasureInk(placed.CnFont, LunarReference(), dpr).United(MeasureInk(placed.CnFont, cnText, dpr));
        spare = cellRows - 2 * Edge - MinGap - day.Height() - cn.Height();
        if (spare >= 0 || QFontInfo(placed.CnFont).pixelSize() <= SmallestLunarPixels)
            break;
        placed.CnFont = OnePixelSmaller(placed.CnFont);
    }

    // A third of the spare rows (at most two pixels' worth) widens the gap; the
    // rest is shared out above and below, the odd row going below.
    const int widen = std::clamp(spare / 3, 0, int(std::lround(2 * dpr)));
    const int around = spare - widen;
    const int dayFirst = Edge + around / 2; // too low a cell: centred, cut at both ends
    const int cnFirst = dayFirst + day.Height() + MinGap + widen;

    placed.DayTop = TopForInkAt(dayFirst, day);
    placed.CnTop = TopForInkAt(cnFirst, cn);
    placed.DayInk = MeasureInk(dayFont, dayText, dpr).Moved(placed.DayTop);
    placed.CnInk = MeasureInk(placed.CnFont, cnText, dpr).Moved(placed.CnTop);
    return placed;
}

std::optional<QPoint> PlaceCornerMark(QSize cellSize, QSize markSize, Corner corner, int edge, int gap,
                                      std::initializer_list<QRect> texts)
{
    if (markSize.isEmpty())
        return std::nullopt;
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const int x = right ? cellSize.width() - edge - markSize.width() : edge;
    const bool fromTop = corner == Corner::TopRight || corner == Corner::TopLeft;
    const int highest = edge;
    const int lowest = cellSize.height() - edge - markSize.height();
    if (x < edge || x + markSize.width() > cellSize.width() - edge || lowest < highest)
        return std::nullopt;
    const auto clear = [&](int y) {
        // The mark with its free margin must not meet any text's ink.
        const QRect around = QRect(QPoint(x, y), markSize).adjusted(-gap, -gap, gap, gap);
        for (const QRect& text : texts)
            if (text.isValid() && around.intersects(text))
                return false;
        return true;
    };
    const int step = fromTop ? 1 : -1;
    for (int y = fromTop ? highest : lowest; y >= highest && y <= lowest; y += step)
        if (clear(y))
            return QPoint(x, y);
    return std::nullopt;
}

} // namespace calendar
