#include "calendar/cal_paint.h"

#include "calendar/cal_geometry.h"

#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

namespace calendar {

namespace {

// Round to nearest, halves to even (the default floating-point rounding mode).
int RoundEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

void FillGradient(QPainter& p, const QRect& rect, int count, GradientDirection direction,
                  const QColor& start, const QColor& end)
{
    if (count < 1)
        return;
    const int r0 = start.red(), g0 = start.green(), b0 = start.blue();
    const double stepR = double(end.red() - r0) / count;
    const double stepG = double(end.green() - g0) / count;
    const double stepB = double(end.blue() - b0) / count;
    const bool vertical = direction == GradientDirection::TopToBottom;
    const double bandSize = double(vertical ? rect.height() : rect.width()) / count;

    for (int k = 0; k < count; ++k) {
        const int from = RoundEven(k * bandSize);
        const int to = RoundEven((k + 1) * bandSize);
        if (to <= from)
            continue;
        const QColor c(std::clamp(r0 + RoundEven((k + 1) * stepR), 0, 255),
                       std::clamp(g0 + RoundEven((k + 1) * stepG), 0, 255),
                       std::clamp(b0 + RoundEven((k + 1) * stepB), 0, 255));
        const QRect band = vertical ? QRect(rect.left(), rect.top() + from, rect.width(), to - from)
                                    : QRect(rect.left() + from, rect.top(), to - from, rect.height());
        p.fillRect(band, c);
    }
}

namespace {

// The end of the run of white pixels (alpha byte aside) of line that starts at
// from; from itself when line[from] is not white.
int WhiteRunEnd(const QRgb* line, int from, int to)
{
    int x = from;
    // Eight pixels at a time while all are white (the compiler vectorises the
    // fixed-length AND).
    for (; x + 8 <= to; x += 8) {
        QRgb all = 0xFFFFFFFFu;
        for (int k = 0; k < 8; ++k)
            all &= line[x + k];
        if ((all & 0xFFFFFFu) != 0xFFFFFFu)
            break;
    }
    while (x < to && (line[x] & 0xFFFFFFu) == 0xFFFFFFu)
        ++x;
    return x;
}

// BlendBitmap; with overWhite (src blended onto white, same size as src, origin
// (0, 0)) the white pixels of dest take its pixel instead of being mixed again.
void Blend(QImage& dest, const QImage& src, QPoint origin, std::optional<QRgb> key, unsigned weight,
           const QImage* overWhite)
{
    if (dest.format() != QImage::Format_RGB32)
        dest.convertTo(QImage::Format_RGB32);
    if (src.isNull() || dest.isNull())
        return;
    const QImage s = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);

    const int a = int(weight % 100); // [0, 99]
    const QRgb keyRgb = (key ? *key : s.pixel(0, 0)) & 0xFFFFFFu;
    if (a == 0)
        return; // dest * 100 / 100: nothing changes
    if (overWhite && (overWhite->size() != s.size() || overWhite->format() != QImage::Format_RGB32))
        overWhite = nullptr;

    // The part of src that lands inside dest.
    const int x0 = std::max(0, -origin.x());
    const int x1 = std::min(s.width(), dest.width() - origin.x());
    const int y0 = std::max(0, -origin.y());
    const int y1 = std::min(s.height(), dest.height() - origin.y());
    // Per-component terms of (d * (100 - a) + v * a) / 100; both stay in [0, 255].
    std::array<int, 256> destPart{};
    std::array<int, 256> srcPart{};
    for (int v = 0; v < 256; ++v) {
        destPart[v] = v * (100 - a);
        srcPart[v] = v * a;
    }
    const auto mix = [&](int d, int v) { return std::min((destPart[d] + srcPart[v]) / 100, 255); };

    for (int y = y0; y < y1; ++y) {
        const QRgb* srcLine = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        const QRgb* whiteLine = overWhite ? reinterpret_cast<const QRgb*>(overWhite->constScanLine(y)) : nullptr;
        QRgb* destLine = reinterpret_cast<QRgb*>(dest.scanLine(y + origin.y())) + origin.x();
        for (int x = x0; x < x1; ++x) {
            if (whiteLine) {
                // A run of white pixels takes the pixels blended onto white at once.
                const int runEnd = WhiteRunEnd(destLine, x, x1);
                if (runEnd > x) {
                    std::memcpy(destLine + x, whiteLine + x, size_t(runEnd - x) * sizeof(QRgb));
                    x = runEnd - 1;
                    continue;
                }
            }
            const QRgb dp = destLine[x];
            const QRgb sp = srcLine[x] & 0xFFFFFFu;
            if (sp == keyRgb)
                continue;
            destLine[x] = qRgb(mix(qRed(dp), qRed(sp)), mix(qGreen(dp), qGreen(sp)), mix(qBlue(dp), qBlue(sp)));
        }
    }
}

} // namespace

void BlendBitmap(QImage& dest, const QImage& src, QPoint origin, std::optional<QRgb> key, unsigned weight)
{
    Blend(dest, src, origin, key, weight, nullptr);
}

void BlendBitmapOverWhite(QImage& dest, const QImage& src, const QImage& srcOverWhite, std::optional<QRgb> key,
                          unsigned weight)
{
    Blend(dest, src, QPoint(0, 0), key, weight, &srcOverWhite);
}

void DrawOutline(QPainter& p, const QRect& rect, const QColor& color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

QLocale ProgramLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

QString WeekDayName(int weekday, bool longName)
{
    if (weekday < 1 || weekday > 7)
        return {};
    if (longName) {
        // QLocale counts 1 = Monday .. 7 = Sunday.
        const int qtDay = weekday == 1 ? 7 : weekday - 1;
        return ProgramLocale().dayName(qtDay, QLocale::LongFormat);
    }
    static const char16_t* const shortNames[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
    return QString::fromUtf16(shortNames[weekday - 1]);
}

QString HeaderCellText(int col, int cellWidth, bool showWeekNum, bool mondayFirst)
{
    if (col == 0)
        return showWeekNum ? QStringLiteral("W") : QString();
    if (col >= 1 && col <= 7)
        return WeekDayName(WeekdayOfColumn(col, mondayFirst), cellWidth - 2 > 36);
    return {};
}

namespace {

// A month shows the same few dozen texts over and over. Each is shaped once, and
// drawn once into a transparent picture per colour and device pixel ratio;
// painting a cell then copies pictures, which at a ratio of 2 is several times
// cheaper than drawing glyphs.
struct LineKey {
    QString Text;
    QFont Font;
    int Width;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.Text, k.Font, k.Width);
}

struct PictureKey {
    LineKey Line;
    QRgb Color;
    qreal Ratio;
    bool operator==(const PictureKey&) const = default;
};

size_t qHash(const PictureKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.Line, k.Color, k.Ratio);
}

// A line shaped once for a font, a text and a width, cut with an ellipsis when
// wider; shaped lines are cached (GUI thread only).
struct ShapedLine {
    QStaticText Text;
    int Width = 0;  // logical pixels
    int Height = 0; // the font's line height
};

const ShapedLine& ShapedLineOf(const QFont& font, const QString& text, int width)
{
    static QHash<LineKey, ShapedLine> cache;
    LineKey key{text, font, width};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 4000)
        cache.clear(); // bounded: texts of other months fall out
    const QFontMetrics fm(font);
    ShapedLine line;
    const QString shown = fm.elidedText(text, Qt::ElideRight, width);
    line.Text.setText(shown);
    line.Text.setTextFormat(Qt::PlainText);
    line.Text.setPerformanceHint(QStaticText::AggressiveCaching);
    line.Text.prepare(QTransform(), font);
    line.Width = fm.horizontalAdvance(shown);
    line.Height = fm.height();
    return *cache.insert(std::move(key), std::move(line));
}

} // namespace

namespace {

TextPicture DrawTextPicture(const QFont& font, const QColor& color, const QString& text, int width, qreal dpr)
{
    const ShapedLine& line = ShapedLineOf(font, text, width);
    TextPicture picture;
    picture.Width = line.Width;
    picture.Height = line.Height;
    // Room for ink beyond the line box (overhanging glyphs), whole device pixels
    // so that the glyphs keep their place on the pixel grid.
    picture.Pad = std::max(2.0, std::ceil(line.Height / 4.0 * dpr)) / dpr;
    picture.Picture = QImage(int(std::lround((line.Width + 2 * picture.Pad) * dpr)),
                             int(std::lround((line.Height + 2 * picture.Pad) * dpr)), QImage::Format_ARGB32_Premultiplied);
    picture.Picture.setDevicePixelRatio(dpr);
    picture.Picture.fill(Qt::transparent);
    QPainter p(&picture.Picture);
    p.setFont(font);
    p.setPen(color);
    p.drawStaticText(QPointF(picture.Pad, picture.Pad), line.Text);
    p.end();
    const QImage& img = picture.Picture;
    const int boxTop = int(std::lround(picture.Pad * dpr));
    const int boxLeft = boxTop;
    int left = img.width();
    int right = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const auto inked = [](QRgb px) { return qAlpha(px) != 0; };
        const QRgb* first = std::find_if(row, row + img.width(), inked);
        if (first == row + img.width())
            continue;
        if (picture.InkBottom < picture.InkTop)
            picture.InkTop = y - boxTop;
        picture.InkBottom = y - boxTop;
        const auto last = std::find_if(std::make_reverse_iterator(row + img.width()), std::make_reverse_iterator(row), inked);
        left = std::min(left, int(first - row));
        right = std::max(right, int(last.base() - row) - 1);
    }
    if (right >= 0) {
        picture.InkLeft = left - boxLeft;
        picture.InkRight = right - boxLeft;
    }
    return picture;
}

} // namespace

const TextPicture& TextPictureOf(const QFont& font, const QColor& color, const QString& text, int width, qreal dpr)
{
    static QHash<PictureKey, TextPicture> cache;
    PictureKey key{{text, font, width}, color.rgba(), dpr};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 600)
        cache.clear(); // a few months' texts at most: about 10 KB each at ratio 2
    return *cache.insert(std::move(key), DrawTextPicture(font, color, text, width, dpr));
}

std::pair<int, int> InkRowsOf(const QFont& font, const QString& text, qreal dpr)
{
    // Only the two numbers are kept, so that measuring fills neither the
    // pictures' cache nor memory.
    static QHash<PictureKey, std::pair<int, int>> cache;
    constexpr int UnlimitedWidth = 100000; // measured lines are never cut
    PictureKey key{{text, font, UnlimitedWidth}, QColor(Qt::black).rgba(), dpr};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 4000)
        cache.clear(); // bounded like the shaped lines
    const TextPicture picture = DrawTextPicture(font, Qt::black, text, UnlimitedWidth, dpr);
    return *cache.insert(std::move(key), {picture.InkTop, picture.InkBottom});
}

namespace {

int LineLeft(const QRect& rect, int alignment, int lineWidth)
{
    if (alignment & Qt::AlignRight)
        return rect.left() + rect.width() - lineWidth;
    if (alignment & Qt::AlignHCenter)
        return rect.left() + (rect.width() - lineWidth) / 2;
    return rect.left();
}

int LineTop(const QRect& rect, int alignment, int lineHeight)
{
    if (alignment & Qt::AlignBottom)
        return rect.top() + rect.height() - lineHeight;
    if (alignment & Qt::AlignVCenter)
        return rect.top() + (rect.height() - lineHeight) / 2;
    return rect.top();
}

qreal DeviceRatio(const QPainter& p)
{
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// Copies the picture of a line whose box starts at (x, top). Setting a clip
// costs more than the copy, so clip only where the picture reaches outside.
void DrawPicture(QPainter& p, const QRect& clip, const TextPicture& picture, qreal x, qreal top)
{
    const QPointF at(x - picture.Pad, top - picture.Pad);
    const QRectF box(at, QSizeF(picture.Width + 2 * picture.Pad, picture.Height + 2 * picture.Pad));
    if (QRectF(clip).contains(box)) {
        p.drawImage(at, picture.Picture);
        return;
    }
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    p.drawImage(at, picture.Picture);
    p.restore();
}

} // namespace

void DrawTextLine(QPainter& p, const QRect& rect, int alignment, const QString& text)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    const TextPicture& picture = TextPictureOf(p.font(), p.pen().color(), text, rect.width(), DeviceRatio(p));
    DrawPicture(p, rect, picture, LineLeft(rect, alignment, picture.Width), LineTop(rect, alignment, picture.Height));
}

void DrawTextLineAt(QPainter& p, const QRect& rect, int alignment, qreal top, const QString& text)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    const TextPicture& picture = TextPictureOf(p.font(), p.pen().color(), text, rect.width(), DeviceRatio(p));
    // Cut at the sides only: the rows the ink takes are the caller's choice.
    const QRect sides(rect.left(), -0x1000000, rect.width(), 0x2000000);
    DrawPicture(p, sides, picture, LineLeft(rect, alignment, picture.Width), top);
}

QRect LineInkBox(const QPainter& p, const QRect& rect, int alignment, qreal top, const QString& text)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return {};
    const qreal dpr = DeviceRatio(p);
    const TextPicture& picture = TextPictureOf(p.font(), p.pen().color(), text, rect.width(), dpr);
    if (picture.InkBottom < picture.InkTop)
        return {};
    // The picture lands on whole device pixels (see DrawPicture); so does its box.
    const int boxLeft = int(std::lround(LineLeft(rect, alignment, picture.Width) * dpr));
    const int boxTop = int(std::lround(top * dpr));
    QRect ink(QPoint(boxLeft + picture.InkLeft, boxTop + picture.InkTop),
              QPoint(boxLeft + picture.InkRight, boxTop + picture.InkBottom));
    // Cut at the rectangle's sides, as the drawing is.
    const int sideLeft = int(std::lround(rect.left() * dpr));
    const int sideRight = int(std::lround((rect.left() + rect.width()) * dpr)) - 1;
    ink.setLeft(std::max(ink.left(), sideLeft));
    ink.setRight(std::min(ink.right(), sideRight));
    return ink.isValid() ? ink : QRect();
}

void DrawTextClipped(QPainter& p, const QRect& rect, int alignment, const QString& text)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    const QFontMetrics fm = p.fontMetrics();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = fm.elidedText(line, Qt::ElideRight, rect.width());
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.drawText(rect, alignment, lines.join(QLatin1Char('\n')));
    p.restore();
}

} // namespace calendar
