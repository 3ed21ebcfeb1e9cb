// Painting of TChnCalendar: the base image under everything and the grid cells.

#include "calendar/chn_calendar_picker.h"

#include "calendar/cal_geometry.h"
#include "calendar/cell_text.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include <cmath>

namespace calendar {

namespace {

// The plain Windows style draws flat one-pixel frames; every other style has a
// themed edit frame of its own.
bool StyleHasThemedFrame(const QStyle* style)
{
    return style && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

// A bitmap covering size logical pixels at device pixel ratio dpr.
QImage DeviceBitmap(QSize size, qreal dpr)
{
    QImage img(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    return img;
}

bool FitsDevice(const QImage& img, QSize size, qreal dpr)
{
    return !img.isNull() && img.devicePixelRatio() == dpr && img.format() == QImage::Format_RGB32 &&
           img.width() == int(std::ceil(size.width() * dpr)) && img.height() == int(std::ceil(size.height() * dpr));
}

// The device pixels of a logical rectangle of a bitmap at ratio dpr.
QRect DeviceRect(const QRect& r, qreal dpr)
{
    const int left = int(std::lround(r.left() * dpr));
    const int top = int(std::lround(r.top() * dpr));
    return {left, top, int(std::lround((r.left() + r.width()) * dpr)) - left,
            int(std::lround((r.top() + r.height()) * dpr)) - top};
}

} // namespace

qreal TChnCalendar::BitmapRatio() const
{
    return devicePixelRatioF();
}

void TChnCalendar::EnsureBitmapRatio()
{
    // The window moved to a screen of another pixel density.
    if (FBackBitmap.devicePixelRatio() != BitmapRatio())
        RebuildBackground();
}

QFont TChnCalendar::PaintFont(const QFont& font) const
{
    if (FTextAntialiasing)
        return font;
    QFont hard(font);
    hard.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    return hard;
}

void TChnCalendar::SetTextAntialiasing(bool Value)
{
    if (Value == FTextAntialiasing)
        return;
    FTextAntialiasing = Value;
    RebuildAndInvalidate();
    FGrid->Repaint();
}

void TChnCalendar::paintEvent(QPaintEvent* event)
{
    EnsureBitmapRatio();
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(QRectF(r), FBackBitmap, QRectF(DeviceRect(r, FBackBitmap.devicePixelRatio())));
}

void TChnCalendar::LayoutGrid()
{
    const GridSizes sizes = LayoutGridSizes(FGrid->ClientWidth(), FGrid->ClientHeight(),
                                             FGrid->ColWidth(0), FGrid->RowHeight(0));
    for (int c = 0; c < GridColCount; ++c)
        FGrid->SetColWidth(c, sizes.ColWidths[c]);
    for (int r = 0; r < GridRowCount; ++r)
        FGrid->SetRowHeight(r, sizes.RowHeights[r]);
}

// ---- Base image -----------------------------------------------------------

void TChnCalendar::RebuildBackground()
{
    // Composed in device pixels: the control's logical size at the window's
    // device pixel ratio, so that nothing on a high-density screen is doubled.
    const qreal dpr = BitmapRatio();
    if (!FitsDevice(FBackBitmap, size(), dpr))
        FBackBitmap = DeviceBitmap(size(), dpr);
    if (FBackBitmap.isNull())
        return;
    FBackBitmap.fill(Qt::white); // whatever the control's own colour
    {
        QPainter p(&FBackBitmap);
        p.setFont(PaintFont(font()));
        if (FShowFrame)
            DrawFrame(p);
        if (FShowBackYearMonth)
            DrawBackYearMonth(p);
    }
    if (FBackGround.isNull() || FBackGround.width() <= 0 || FBackGround.height() <= 0) {
        FPictureBitmap = QImage();
        return;
    }
    PlacePicture();
    // Most of the base image is white: the picture blended onto white is made
    // once per picture and weight, and only the frame and the large numbers
    // are blended pixel by pixel.
    if (FPictureOverWhite.isNull() || FOverWhiteAlpha != FAlphaBlend) {
        FPictureOverWhite = QImage(FPictureBitmap.size(), QImage::Format_RGB32);
        FPictureOverWhite.fill(Qt::white);
        BlendBitmap(FPictureOverWhite, FPictureBitmap, QPoint(0, 0), std::nullopt, FAlphaBlend);
        FOverWhiteAlpha = FAlphaBlend;
    }
    BlendBitmapOverWhite(FBackBitmap, FPictureBitmap, FPictureOverWhite, std::nullopt, FAlphaBlend);
}

void TChnCalendar::DrawFrame(QPainter& p)
{
    const QRect client(0, 0, width(), height());
    if (StyleHasThemedFrame(style())) {
        // The edit-like border of a drop-down list, as the style draws it.
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = client;
        frame.state = QStyle::State_Enabled | QStyle::State_Sunken;
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
        frame.midLineWidth = 0;
        style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &p, this);
        return;
    }
    DrawOutline(p, client, FColorShowFrame);
}

void TChnCalendar::DrawBackYearMonth(QPainter& p)
{
    int year = 0, month = 0, day = 0;
    if (!lunar::DecodeDate(FDateTime, year, month, day))
        return;
    const QRect g = FGrid->geometry();
    const int left = g.x();
    const int right = g.x() + g.width();
    const int top = g.y();
    const int bottom = g.y() + g.height();
    // Half of the bottom coordinate, not the middle of the grid.
    const QRect yearRect(QPoint(left, top + 6), QPoint(right - 1, bottom / 2 + 6 - 1));
    const QRect monthRect(QPoint(left, bottom / 2), QPoint(right - 1, bottom - 1));

    const auto withControlStyle = [this](QFont f) {
        f.setItalic(font().italic());
        f.setUnderline(font().underline());
        f.setStrikeOut(font().strikeOut());
        return PaintFont(f);
    };
    p.setFont(withControlStyle(FBackYearFont));
    p.setPen(FColorBackYear);
    DrawTextLine(p, yearRect, Qt::AlignCenter, QString::number(year));
    p.setFont(withControlStyle(FBackMonthFont));
    p.setPen(FColorBackMonth);
    DrawTextLine(p, monthRect, Qt::AlignCenter, QString::number(month));
}

void TChnCalendar::PlacePicture()
{
    const int w = width();
    const int h = height();
    // Placing (and above all scaling) the picture depends on none of the date
    // texts: redo it only when the picture or its placement changed.
    const qreal dpr = BitmapRatio();
    const Placement placement{FBackGround.cacheKey(), size(), dpr, FCenter, FStretch};
    if (!FPictureBitmap.isNull() && placement == FPlacement)
        return;
    FPlacement = placement;
    FPictureOverWhite = QImage();
    FPictureBitmap = DeviceBitmap(size(), dpr);
    FPictureBitmap.fill(Qt::white);
    QPainter p(&FPictureBitmap);
    const int pw = FBackGround.width();
    const int ph = FBackGround.height();
    if (FStretch) {
        const QRect target = FitPictureRect(pw, ph, w, h, FCenter);
        if (!target.isEmpty()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, FBackGround);
        }
    } else if (FCenter) {
        p.drawImage(QPoint((w - pw) / 2, (h - ph) / 2), FBackGround);
    } else {
        p.drawImage(QPoint(0, 0), FBackGround);
    }
}

// ---- Grid cells -----------------------------------------------------------

void TChnCalendar::GridDrawCell(QPainter& canvas, int col, int row, QRect rect, const GridDrawState& state)
{
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0)
        return;
    EnsureBitmapRatio();
    const qreal dpr = FBackBitmap.devicePixelRatio();
    // The cell's own device pixels, so that its texts are placed on whole rows.
    const QRect device = DeviceRect(rect.translated(FGrid->pos()), dpr);
    if (FCellBitmap.size() != device.size() || FCellBitmap.devicePixelRatio() != dpr) {
        FCellBitmap = QImage(device.size(), QImage::Format_RGB32);
        FCellBitmap.setDevicePixelRatio(dpr);
    }
    {
        QPainter p(&FCellBitmap);
        // The part of the base image under the cell.
        if (!FBackBitmap.rect().contains(device))
            p.fillRect(QRectF(0, 0, w, h), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), FBackBitmap, device);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(PaintFont(font()));
        p.setBrush(Qt::NoBrush);
        try {
            DrawCellContent(p, col, row, w, h, state);
        } catch (...) {
            // Whatever failed (an owner's draw handler, say), the cell still
            // shows what was drawn so far.
        }
    }
    canvas.drawImage(rect.topLeft(), FCellBitmap);
}

void TChnCalendar::DrawCellContent(QPainter& p, int col, int row, int w, int h, const GridDrawState& state)
{
    if (row == 0) {
        DrawHeaderCell(p, col, w, h);
        return;
    }
    if (col == 0) {
        DrawWeekNumCell(p, row, w, h);
        return;
    }
    if (col < 1 || col > 7)
        return; // the filler column shows the base image only

    const bool showSelection = ShowsSelection(state);
    if (showSelection)
        FillGradient(p, QRect(0, 0, w, h), 256, GradientDirection::TopToBottom, FColorSelectedStart,
                     FColorSelectedEnd);
    const int slot = SlotOf(col, row);
    if (slot < 1 || !FDays[slot].Valid)
        return;
    if (slot <= LastDaySlot)
        DrawDayCell(p, slot, w, h, state);
    else
        DrawInfoCell(p, slot, w, h);
}

void TChnCalendar::DrawHeaderCell(QPainter& p, int col, int w, int h)
{
    const QString text = HeaderCellText(col, w, FShowWeekNum, FMondayFirst);
    const QColor color = col == 0 ? FColorWeekNum
                         : IsWeekendColumn(col, FMondayFirst) ? FColorTitleWeekEnd
                                                              : FColorTitleWeek;
    p.setPen(color);
    // Aligned to the top by its ink, not by the font's line: the tall line of a
    // CJK font would put the glyphs onto the underline.
    const qreal dpr = FCellBitmap.devicePixelRatio();
    const InkRows ink = MeasureInk(p.font(), text, dpr);
    DrawTextLineAt(p, QRect(0, 0, w - 2, h), Qt::AlignHCenter, TopForInkAt(0, ink) / dpr, text);

    // The header's underline runs on over all nine columns.
    p.fillRect(QRect(0, h - 4, w, 1), FColorTitleWeekLine);
    if (col == 0 && FShowWeekNum && FShowWeekNumLine)
        p.fillRect(QRect(w - 1, 0, 1, h), FColorTitleWeekLine);
}

void TChnCalendar::DrawWeekNumCell(QPainter& p, int row, int w, int h)
{
    if (!FShowWeekNum || row < 1 || row > 6 || FWeekNums[row].isEmpty())
        return;
    p.setFont(PaintFont(FInfoFont));
    p.setPen(FColorWeekNum);
    DrawTextLine(p, QRect(0, 0, w, h), Qt::AlignCenter, FWeekNums[row]);
    if (FShowWeekNumLine)
        p.fillRect(QRect(w - 1, 0, 1, h), FColorTitleWeekLine);
}

bool TChnCalendar::ShowsSelection(const GridDrawState& state) const
{
    return state.Selected && (!FHideSelection || state.Focused);
}

void TChnCalendar::DrawDayCell(QPainter& p, int slot, int w, int h, const GridDrawState& state)
{
    const TcnDateInf& s = FDays[slot];
    const bool showSelection = ShowsSelection(state);
    const QRect whole(0, 0, w, h);
    const QRect textArea(2, 0, w - 4, h); // narrowed by 2 pixels left and right
    const qreal dpr = FCellBitmap.devicePixelRatio();
    const QFont dayFont = PaintFont(FFontDate);
    const QFont cnFont = PaintFont(FFontCnDate);

    // Upper part: the day number.
    QString text = s.DayText;
    bool defaultDraw = true;
    p.setFont(dayFont);
    p.setPen(s.DayColor);
    if (OnDrawDateCell)
        OnDrawDateCell(this, s.DayText.toInt(), &p, whole, state.Selected, text, defaultDraw);
    const QString dayText = text;
    DayCellTexts placed = PlaceDayCellTexts(FCellBitmap.height(), dpr, dayFont, dayText, cnFont, s.CnText);
    p.setFont(dayFont);
    p.setPen(s.DayColor);
    if (defaultDraw)
        DrawTextLineAt(p, textArea, Qt::AlignHCenter, placed.DayTop / dpr, dayText);
    const bool marks = (FShowOffDays && s.OffDay != lunar::OffDay::None) || (FMarkedDays & (1u << s.Day)) ||
                       (FFlaggedDays & (1u << s.Day)) || s.AnniversaryMark;
    QRect dayInk;
    if (marks) // where the day number's ink lies (or would lie), for the marks beside it
        dayInk = LineInkBox(p, textArea, Qt::AlignHCenter, placed.DayTop / dpr, dayText);

    // Lower part: the lunar text, then the selection frame.
    text = s.CnText;
    defaultDraw = true;
    p.setFont(cnFont);
    p.setPen(s.CnColor);
    p.setBrush(Qt::NoBrush);
    if (OnDrawCnDateCell)
        OnDrawCnDateCell(this, s.DayText.toInt(), &p, whole, state.Selected, text, defaultDraw);
    if (text != s.CnText)
        placed = PlaceDayCellTexts(FCellBitmap.height(), dpr, dayFont, dayText, cnFont, text);
    p.setFont(placed.CnFont);
    p.setPen(s.CnColor);
    if (defaultDraw) {
        DrawTextLineAt(p, textArea, Qt::AlignHCenter, placed.CnTop / dpr, text);
        if (showSelection)
            DrawOutline(p, whole, FColorSelectedFrame);
    }
    if (marks)
        DrawDayMarks(p, s, dayInk, LineInkBox(p, textArea, Qt::AlignHCenter, placed.CnTop / dpr, text),
                     showSelection);
}

namespace {

const QColor OffDayRestColor(0xE0, 0x00, 0x00); // 休
const QColor OffDayWorkColor(0x50, 0x50, 0x50); // 班
const QColor MarkedDayColor(0x30, 0x78, 0xE0);  // the dot of a marked day
const QColor MarkedDayOnSelection(0xFF, 0xFF, 0xFF); // ... on the green of the selection
const QColor FlaggedDayColor(0xF0, 0x6A, 0x00);     // the flag of a day that wants a look

// Draws a text picture so that its ink starts at the device pixel inkAt.
void DrawInkAt(QPainter& p, const TextPicture& picture, QPoint inkAt, qreal dpr)
{
    const int padRows = int(std::lround(picture.Pad * dpr));
    p.drawImage(QPointF((inkAt.x() - picture.InkLeft - padRows) / dpr, (inkAt.y() - picture.InkTop - padRows) / dpr),
                picture.Picture);
}

} // namespace

void TChnCalendar::DrawDayMarks(QPainter& p, const TcnDateInf& s, const QRect& dayInk, const QRect& cnInk,
                                bool onSelection)
{
    // Beside the texts, never over them: a mark finds no room in a cell too
    // small for it and is left out there.
    const qreal dpr = FCellBitmap.devicePixelRatio();
    const QSize cell = FCellBitmap.size();
    const int logicalHeight = int(std::lround(cell.height() / dpr));
    const int gap = std::max(1, int(std::lround(dpr))); // one logical pixel
    const auto place = [&](QSize ink, Corner corner) {
        // A pixel off the selection's frame where the cell has room for it.
        for (const int edge : {2 * gap, gap})
            if (const auto at = PlaceCornerMark(cell, ink, corner, edge, gap, {dayInk, cnInk}))
                return at;
        return std::optional<QPoint>();
    };

    if (FShowOffDays && s.OffDay != lunar::OffDay::None) {
        const QString mark = QString::fromUtf8(lunar::OffDayMark(s.OffDay));
        const QColor color = s.OffDay == lunar::OffDay::Rest ? OffDayRestColor : OffDayWorkColor;
        constexpr int SmallestPixels = 8;
        // A third of the cell's height, 9 to 12 pixels; smaller where that finds no room.
        for (int pixels = std::clamp(logicalHeight / 3, 9, 12); pixels >= SmallestPixels; --pixels) {
            QFont font = FMarkFont;
            font.setPixelSize(pixels);
            constexpr int UnlimitedWidth = 100000;
            const TextPicture& picture = TextPictureOf(PaintFont(font), color, mark, UnlimitedWidth, dpr);
            const QSize ink(picture.InkRight - picture.InkLeft + 1, picture.InkBottom - picture.InkTop + 1);
            if (const auto at = place(ink, Corner::TopRight)) {
                DrawInkAt(p, picture, *at, dpr);
                break;
            }
        }
    }

    if (s.AnniversaryMark) {
        // A small corner flag, a little over a quarter of the cell's height
        // along its sides, 6 to 9 pixels.
        const int side = int(std::lround(std::clamp(logicalHeight / 4 + 1, 6, 9) * dpr));
        if (const auto at = place(QSize(side, side), Corner::TopLeft)) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, FTextAntialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(onSelection ? MarkedDayOnSelection : FColorAnniversary);
            const QPointF corner(at->x() / dpr, at->y() / dpr);
            const qreal length = side / dpr;
            p.drawPolygon(QPolygonF{corner, corner + QPointF(length, 0), corner + QPointF(0, length)});
            p.restore();
        }
    }

    if (FMarkedDays & (1u << s.Day)) {
        // A dot a fifth of the cell's height across, 4 to 6 pixels.
        const int across = int(std::lround(std::clamp(logicalHeight / 5, 4, 6) * dpr));
        if (const auto at = place(QSize(across, across), Corner::BottomLeft)) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, FTextAntialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(onSelection ? MarkedDayOnSelection : MarkedDayColor);
            p.drawEllipse(QRectF(at->x() / dpr, at->y() / dpr, across / dpr, across / dpr));
            p.restore();
        }
    }

    if (FFlaggedDays & (1u << s.Day)) {
        // A triangle in the corner, a little larger than the note's dot, 6 to 9 pixels.
        const int side = int(std::lround(std::clamp(logicalHeight / 4 + 1, 6, 9) * dpr));
        if (const auto at = place(QSize(side, side), Corner::BottomRight)) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, FTextAntialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(onSelection ? MarkedDayOnSelection : FlaggedDayColor);
            const QPointF corner((at->x() + side) / dpr, (at->y() + side) / dpr);
            const qreal length = side / dpr;
            p.drawPolygon(QPolygonF{corner, corner - QPointF(length, 0), corner - QPointF(0, length)});
            p.restore();
        }
    }
}

void TChnCalendar::DrawInfoCell(QPainter& p, int slot, int w, int h)
{
    const TcnDateInf& s = FDays[slot];
    if (s.DayText.isEmpty())
        return;
    p.setFont(PaintFont(FInfoFont));
    p.setPen(slot == ConstellationSlot ? FColorTitleConstellation : FColorTitleAnimalsYear);
    // The sexagenary year (column 6, right-aligned) and the animal (column 7,
    // left-aligned) meet at their border and read as one phrase.
    const int align = slot == ConstellationSlot ? Qt::AlignHCenter : slot == YearNameSlot ? Qt::AlignRight : Qt::AlignLeft;
    DrawTextClipped(p, QRect(0, 8, w, h - 8), align | Qt::AlignTop, s.DayText);
}

} // namespace calendar
