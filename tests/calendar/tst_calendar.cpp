// Tests of the month-calendar control TChnCalendar and its parts, offscreen.

#include "calendar/cal_geometry.h"
#include "calendar/cal_paint.h"
#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "calendar/lunar_look_up_dlg.h"
#include "calendar/title_parts.h"
#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "platform/fonts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QMenu>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

using calendar::TChnCalendar;
using calendar::DrawGrid;
using calendar::UpDown;

namespace {

// Turns a Gregorian date into the library's date-time number; a date EncodeDate refuses stops the
// whole run with qFatal, so a mistyped data row cannot pass as some other day.
double Day(int y, int m, int d)
{
    double v = 0;
    if (!lunar::EncodeDate(y, m, d, v))
        qFatal("bad test date %d-%d-%d", y, m, d);
    return v;
}

// The date-time of a time of day on a date: the fraction counts away from
// 1899-12-30, so before that day it is subtracted.
double DayAt(int y, int m, int d, double timeOfDay)
{
    const double day = Day(y, m, d);
    // For example, 0.75 (18:00) on the day numbered -1 gives -1.75, while on day 5 it gives 5.75.
    return day < 0 ? day - timeOfDay : day + timeOfDay;
}

// Formats a date-time as zero-padded year-month-day, so year 10 reads 0010-…, the form the
// expected values in the tests are written in; the time of day is dropped.
QString Ymd(double dt)
{
    int y = 0, m = 0, d = 0;
    lunar::DecodeDate(dt, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

// Slot of day d of the month shown: weekday of the 1st plus d - 1.
int SlotOfDay(int y, int m, int d)
{
    // The tests take DayOfWeek of the 1st as its slot, with Sunday as 1: September 2024 starts on
    // a Sunday and its 1st sits in slot 1, and 20 January 2013 (the 1st a Tuesday, slot 3) lands
    // in slot 3 + 19 = 22.
    return lunar::DayOfWeek(Day(y, m, 1)) + d - 1;
}

} // namespace

// Drives one offscreen TChnCalendar per test function and counts the events it raises; QTest runs
// init before and cleanup after every private slot and data row, so each test starts with the
// clock at 2013-01-03 10:30 and no control until it calls Make.
class TestCalendar : public QObject {
    Q_OBJECT

private:
    // Owns the control under test; cleanup destroys it so no window outlives its test.
    std::unique_ptr<TChnCalendar> cal;
    // Not owned: the grid child of cal, taken in Make and usable only while cal lives.
    DrawGrid* grid = nullptr;
    // Counters bumped by the OnChange, OnDateClick and OnDateSelect handlers that Make installs;
    // Make zeroes them and sets the handlers only after the window is shown, so nothing raised
    // while showing is counted.
    int changes = 0;
    int dateClicks = 0;
    int dateSelects = 0;
    // Read on every call of the clock Make installs, so assigning it mid-test moves the control's
    // today, as todayKeepsTheTime does.
    QDateTime now; // what the calendar's clock says

    // A shown calendar whose "today" is 2013-01-03 10:30 unless a test moves it.
    void Make(QSize size = QSize(313, 253))
    {
        // A fresh control on each call; reset destroys the previous one, if any.
        cal.reset(new TChnCalendar);
        // Captures this rather than a copy of now, so later assignments to now reach the control.
        cal->SetClock([this] { return now; });
        cal->resize(size);
        cal->show();
        // QVERIFY inside a helper returns from Make only; a window that never gets exposed is
        // still recorded as a failure of the calling test.
        QVERIFY(QTest::qWaitForWindowExposed(cal.get()));
        grid = cal->Grid();
        changes = dateClicks = dateSelects = 0;
        // Every OnChange must come from the control itself; the QCOMPARE records a mismatch as a
        // failure but only leaves the lambda.
        cal->OnChange = [this](QObject* sender) { QCOMPARE(sender, cal.get()); ++changes; };
        cal->OnDateClick = [this](QObject*) { ++dateClicks; };
        cal->OnDateSelect = [this](QObject*) { ++dateSelects; };
    }

    // Grid-local centre of a cell; CellRect takes the column first, with column 0 the week
    // numbers, column 8 the filler and row 0 the weekday header.
    QPoint CellCentre(int col, int row) const { return grid->CellRect(col, row).center(); }

    void ClickCell(int col, int row)
    {
        // Moves the real cursor onto the cell as well, so code that reads the cursor position sees
        // the clicked point, then presses and releases the left button there.
        const QPoint p = CellCentre(col, row);
        QCursor::setPos(grid->mapToGlobal(p));
        QTest::mouseClick(grid, Qt::LeftButton, {}, p);
    }

    QImage GrabCell(int col, int row)
    {
        // Grabs the whole control rather than the grid and converts to RGB32 so pixel() compares
        // as plain colours; the cell rect is shifted by the grid's position within the control to
        // match.
        const QImage all = cal->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(grid->CellRect(col, row).translated(grid->pos()));
    }

    // The grid cell (column, row) that shows day d of the month shown.
    void CellOfDay(int y, int m, int d, int& col, int& row)
    {
        // Slots run row by row over seven columns starting at column 1, Sunday: slot 22 (20
        // January 2013) gives column (21 % 7) + 1 = 1 and row 21 / 7 + 1 = 4.
        const int slot = SlotOfDay(y, m, d);
        col = (slot - 1) % 7 + 1;
        row = (slot - 1) / 7 + 1;
    }

private slots:
    void initTestCase()
    {
        // Runs once before any test function, so every test draws with the font substitutions
        // installed.
        platform::InstallFontSubstitutions();
    }
    // Runs before every test function and every data row, so a test that moves the clock cannot
    // leak into the next.
    void init() { now = QDateTime(QDate(2013, 1, 3), QTime(10, 30)); }
    // Destroys the control after every test function and data row; grid then dangles until the
    // next Make sets it.
    void cleanup() { cal.reset(); }

    // ---- geometry --------------------------------------------------------

    void layout_data()
    {
        // Expected grid geometry for three control shapes: rows 1 to 5 are row1 high, row 6 is
        // row6, columns 1 to 7 are col1 wide and filler column 8 is col8. The rows fit (grid
        // height - 18) / 6 - 1, e.g. (186 - 18) / 6 - 1 = 27 and 18 + 5 * 27 + 33 = 186; the
        // columns fit (grid width - 6) / 7 - 1, e.g. (298 - 6) / 7 - 1 = 40 and 6 + 7 * 40 + 12 =
        // 298.
        QTest::addColumn<QSize>("control");
        QTest::addColumn<bool>("showTitle");
        QTest::addColumn<QRect>("gridRect");
        QTest::addColumn<int>("row1");
        QTest::addColumn<int>("row6");
        QTest::addColumn<int>("col1");
        QTest::addColumn<int>("col8");
        // With the title the grid starts 40 pixels down and 8 in; without it only a 2-pixel margin
        // is left, so the untitled grid is larger.
        QTest::newRow("default 313x253 titled") << QSize(313, 253) << true << QRect(8, 40, 298, 186) << 27 << 33 << 40 << 12;
        QTest::newRow("resized 419x250 titled") << QSize(419, 250) << true << QRect(8, 40, 404, 183) << 26 << 35 << 55 << 13;
        QTest::newRow("313x253 untitled") << QSize(313, 253) << false << QRect(2, 2, 309, 249) << 37 << 46 << 42 << 9;
    }
    void layout()
    {
        QFETCH(QSize, control);
        QFETCH(bool, showTitle);
        // Make first shows the control at its default size; resizing and toggling the title
        // afterwards must lay the grid out again.
        Make();
        cal->resize(control);
        cal->SetShowTitle(showTitle);
        QFETCH(QRect, gridRect);
        QFETCH(int, row1);
        QCOMPARE(grid->geometry(), gridRect);
        // The header row and the week column keep their sizes, 18 and 6, whatever the control's
        // size.
        QCOMPARE(grid->RowHeight(0), 18);
        QCOMPARE(grid->ColWidth(0), 6);
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(grid->RowHeight(r), row1);
        QFETCH(int, row6);
        QFETCH(int, col1);
        QFETCH(int, col8);
        QCOMPARE(grid->RowHeight(6), row6);
        for (int c = 1; c <= 7; ++c)
            QCOMPARE(grid->ColWidth(c), col1);
        QCOMPARE(grid->ColWidth(8), col8);
        // The background bitmap follows the control's full size, not the grid's.
        QCOMPARE(cal->BackBitmap().size(), control);
        QCOMPARE(cal->findChild<UpDown*>("FYearUpDown")->isVisible(), showTitle);
        // Without the title the year menu becomes the grid's context menu, since the year label
        // and its up-down are hidden.
        QCOMPARE(grid->PopupMenu(), showTitle ? nullptr : cal->findChild<QMenu*>("FYearMenu"));
    }

    // At 10 x 10 the grid has less room than its fixed header and week sizes need; every share
    // must still stay at or above zero, and painting at that size must not fail.
    void tinyControlKeepsSizesNonNegative()
    {
        Make();
        cal->resize(10, 10);
        for (int c = 0; c < grid->ColCount(); ++c)
            QVERIFY(grid->ColWidth(c) >= 0);
        for (int r = 0; r < grid->RowCount(); ++r)
            QVERIFY(grid->RowHeight(r) >= 0);
        cal->grab(); // paints without failing
    }

    void showWeekNumChangesOnlyColumn0()
    {
        Make();
        cal->SetShowWeekNum(true);
        // Showing week numbers widens column 0 from 6 to 18 without taking the 12 pixels from the
        // day columns, which keep 40 until the next layout pass.
        QCOMPARE(grid->ColWidth(0), 18);
        QCOMPARE(grid->ColWidth(1), 40);
        cal->SetShowWeekNum(false);
        QCOMPARE(grid->ColWidth(0), 6);
        cal->SetShowWeekNum(true);
        cal->resize(419, 250); // the next layout pass shares out the rest again
        QCOMPARE(grid->ColWidth(0), 18);
        // (404 - 18) / 7 - 1 = 54: with the week column shown, the day columns share what is left
        // after its 18 pixels.
        QCOMPARE(grid->ColWidth(1), (404 - 18) / 7 - 1);
    }

    void fitPictureRect_data()
    {
        // A picture is scaled, up or down, to the largest size that keeps its aspect inside the
        // box, and centre splits the spare room evenly on both sides.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("centre");
        QTest::addColumn<QRect>("expected");
        // 400 x 200 into 313 x 253: the width limits, 313 * 200 / 400 = 156.5 truncates to 156,
        // and (253 - 156) / 2 = 48 pixels are left above.
        QTest::newRow("landscape centred") << QSize(400, 200) << QSize(313, 253) << true << QRect(0, 48, 313, 156);
        QTest::newRow("landscape top-left") << QSize(400, 200) << QSize(313, 253) << false << QRect(0, 0, 313, 156);
        // Wider than high, but 1000 / 900 is below 313 / 253, so the height limits: 253 * 1000 /
        // 900 = 281.
        QTest::newRow("landscape limited by height") << QSize(1000, 900) << QSize(313, 253) << false << QRect(0, 0, 281, 253);
        // 253 * 200 / 400 = 126 wide, with (313 - 126) / 2 = 93 to its left.
        QTest::newRow("portrait centred") << QSize(200, 400) << QSize(313, 253) << true << QRect(93, 0, 126, 253);
        QTest::newRow("portrait limited by width") << QSize(300, 310) << QSize(100, 253) << false << QRect(0, 0, 100, 103);
        // A 50-pixel square is enlarged to 253 and centred (313 - 253) / 2 = 30 pixels in.
        QTest::newRow("square") << QSize(50, 50) << QSize(313, 253) << true << QRect(30, 0, 253, 253);
        // A zero height has no aspect to keep and gives an empty rect.
        QTest::newRow("height 0 fits nowhere") << QSize(50, 0) << QSize(313, 253) << true << QRect();
    }
    void fitPictureRect()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(bool, centre);
        QFETCH(QRect, expected);
        QCOMPARE(calendar::FitPictureRect(picture.width(), picture.height(), box.width(), box.height(), centre),
                 expected);
    }

    // ---- painting helpers -------------------------------------------------

    void blendBitmap_data()
    {
        // The rows fit a result of (src * w + dest * (100 - w)) / 100 per channel, truncated, with
        // w the weight modulo 100: at 99, red is (0xA0 * 99 + 0x20) / 100 = 158 = 0x9E.
        QTest::addColumn<uint>("weight");
        QTest::addColumn<QRgb>("expected"); // dest #204060 under src #A0C0E0
        QTest::newRow("50") << 50u << qRgb(0x60, 0x80, 0xA0);
        QTest::newRow("100 acts as 0") << 100u << qRgb(0x20, 0x40, 0x60);
        QTest::newRow("150 acts as 50") << 150u << qRgb(0x60, 0x80, 0xA0);
        QTest::newRow("99 shows the picture almost alone") << 99u << qRgb(0x9E, 0xBE, 0xDE);
        QTest::newRow("0") << 0u << qRgb(0x20, 0x40, 0x60);
    }
    void blendBitmap()
    {
        QFETCH(uint, weight);
        QFETCH(QRgb, expected);
        QImage dest(4, 4, QImage::Format_RGB32);
        dest.fill(qRgb(0x20, 0x40, 0x60));
        QImage src(4, 4, QImage::Format_RGB32);
        src.fill(qRgb(0xA0, 0xC0, 0xE0));
        // White is passed as the key; neither colour is white, so every pixel is blended.
        calendar::BlendBitmap(dest, src, {0, 0}, QRgb(0xFFFFFF), weight);
        // Only RGB is compared; the top byte of an RGB32 pixel is not part of the colour.
        QCOMPARE(dest.pixel(2, 2) & 0xFFFFFF, expected & 0xFFFFFF);
    }

    // With no key given, the top-left source pixel decides what is skipped: the red pixels keep
    // dest's blue, and only the green one is mixed with it.
    void blendBitmapKeyColour()
    {
        // The top-left pixel is pure red: every pure red pixel stays out.
        QImage dest(3, 3, QImage::Format_RGB32);
        dest.fill(qRgb(0, 0, 0xFF));
        QImage src(3, 3, QImage::Format_ARGB32);
        src.fill(qRgb(0xFF, 0, 0));
        src.setPixel(1, 1, qRgb(0, 0xFF, 0));
        // src is ARGB32 while dest is RGB32, and the blend must leave dest in its own format.
        calendar::BlendBitmap(dest, src, {0, 0}, std::nullopt, 50);
        QCOMPARE(dest.format(), QImage::Format_RGB32);
        QCOMPARE(dest.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
        QCOMPARE(dest.pixel(2, 1) & 0xFFFFFF, 0x0000FFu);
        // Green 255 over blue 255 at weight 50: each channel gives 255 * 50 / 100 = 127, 0x7F.
        QCOMPARE(dest.pixel(1, 1) & 0xFFFFFF, 0x007F7Fu);
        // Shifted by the origin, pixels outside dest are skipped.
        calendar::BlendBitmap(dest, src, {2, 2}, QRgb(0x123456), 100 + 99);
        QCOMPARE(dest.pixel(2, 2) & 0xFFFFFF, 0xFC0002u);
    }

    // BlendBitmapOverWhite is given the picture already blended over pure white and must reach,
    // pixel for pixel, what the full blend gives over a dest that is white in most places.
    void blendOverWhiteMatchesTheBlend()
    {
        // A mostly white base with coloured strokes, a picture with key-coloured
        // (top-left) pixels here and there: the shortcut gives the same pixels.
        QImage dest(64, 32, QImage::Format_RGB32);
        dest.fill(Qt::white);
        QImage src(64, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // Every channel varies with position, so a pixel taken from the wrong place would
                // show.
                src.setPixel(x, y, qRgb(x * 4, y * 8, (x * y) % 256));
                // Every fifth diagonal is a non-white stroke, where the shortcut cannot reuse the
                // white result.
                if ((x + y) % 5 == 0)
                    dest.setPixel(x, y, qRgb(0xFF, 0xE8, 0xDD));
                // Copies the top-left colour, the key when none is given, onto scattered pixels so
                // the skipping is covered too.
                if ((x * 3 + y) % 7 == 0)
                    src.setPixel(x, y, src.pixel(0, 0));
            }
        // 150 is included so the shortcut has to treat weights above 100 as the full blend does.
        for (const unsigned weight : {50u, 99u, 150u}) {
            QImage expected = dest;
            calendar::BlendBitmap(expected, src, {0, 0}, std::nullopt, weight);
            // The picture blended over an all-white image of its own size: the input the shortcut
            // works from.
            QImage overWhite(src.size(), QImage::Format_RGB32);
            overWhite.fill(Qt::white);
            calendar::BlendBitmap(overWhite, src, {0, 0}, std::nullopt, weight);
            QImage fast = dest;
            calendar::BlendBitmapOverWhite(fast, src, overWhite, std::nullopt, weight);
            QCOMPARE(fast, expected);
        }
    }

    // Rows of a top-to-bottom gradient from #00AE53 to #00D565 in 256 bands: in a 27-pixel cell
    // neither the first nor the last row is an end colour, while at 256 pixels, one row per band,
    // the last row is exactly #00D565.
    void fillGradient_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("y");
        QTest::addColumn<QRgb>("expected");
        // #00AE53 -> #00D565 in 256 bands: a 27-pixel cell
        QTest::newRow("27 px, row 0") << 27 << 0 << qRgb(0x00, 0xAF, 0x53);
        QTest::newRow("27 px, row 1") << 27 << 1 << qRgb(0x00, 0xB0, 0x54);
        QTest::newRow("27 px, row 25") << 27 << 25 << qRgb(0x00, 0xD3, 0x64);
        QTest::newRow("27 px, row 26") << 27 << 26 << qRgb(0x00, 0xD4, 0x65);
        QTest::newRow("256 px, first band one step on") << 256 << 0 << qRgb(0x00, 0xAE, 0x53);
        QTest::newRow("256 px, last band the end colour") << 256 << 255 << qRgb(0x00, 0xD5, 0x65);
    }
    void fillGradient()
    {
        QFETCH(int, height);
        QFETCH(int, y);
        QFETCH(QRgb, expected);
        // A white image, so anything the gradient fails to cover stays white.
        QImage img(3, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        calendar::FillGradient(p, img.rect(), 256, calendar::GradientDirection::TopToBottom,
                               QColor(0x00, 0xAE, 0x53), QColor(0x00, 0xD5, 0x65));
        p.end();
        QCOMPARE(img.pixel(1, y) & 0xFFFFFF, expected & 0xFFFFFF);
    }

    // Zero bands is not an error: nothing is drawn and the image stays white.
    void fillGradientWithoutBandsDrawsNothing()
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        calendar::FillGradient(p, img.rect(), 0, calendar::GradientDirection::LeftToRight, Qt::black, Qt::black);
        p.end();
        QCOMPARE(img.pixel(2, 2), qRgb(255, 255, 255));
    }

    void headerText_data()
    {
        // HeaderCellText picks the weekday name by the column's width, the one-character name at
        // 38 pixels and the three-character one from 39; column 0 says W only when week numbers
        // show, and filler column 8 stays empty.
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("showWeekNum");
        QTest::addColumn<QString>("expected");
        // Chinese names whatever the desktop's locale (the suite runs under both).
        QTest::newRow("38 px: short Sunday") << 1 << 38 << false << QStringLiteral("日");
        QTest::newRow("38 px: short Saturday") << 7 << 38 << false << QStringLiteral("六");
        QTest::newRow("39 px: long Sunday") << 1 << 39 << false << QStringLiteral("星期日");
        QTest::newRow("39 px: long Wednesday") << 4 << 39 << false << QStringLiteral("星期三");
        QTest::newRow("week column shown") << 0 << 18 << true << QStringLiteral("W");
        QTest::newRow("week column hidden") << 0 << 6 << false << QString();
        QTest::newRow("filler") << 8 << 12 << true << QString();
    }
    void headerText()
    {
        QFETCH(int, col);
        QFETCH(int, width);
        QFETCH(bool, showWeekNum);
        QFETCH(QString, expected);
        QCOMPARE(calendar::HeaderCellText(col, width, showWeekNum), expected);
        // Weekdays run 1 to 7; 0 and 8 give an empty name for either value of the flag.
        QCOMPARE(calendar::WeekDayName(0, true), QString());
        QCOMPARE(calendar::WeekDayName(8, false), QString());
    }

    // ---- month fill -------------------------------------------------------

    void slotPlacement_data()
    {
        // The weekday of the 1st gives the first slot: September 2024 starts on Sunday, slot 1;
        // March 2025 starts on Saturday, slot 7, and its 31 days end at 7 + 30 = 37.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("firstSlot");
        QTest::addColumn<int>("lastSlot");
        QTest::newRow("September 2024 starts on Sunday") << QDate(2024, 9, 1) << 1 << 30;
        QTest::newRow("March 2025: 31 days from Saturday") << QDate(2025, 3, 1) << 7 << 37;
        QTest::newRow("February 2015: 28 days from Sunday") << QDate(2015, 2, 1) << 1 << 28;
        QTest::newRow("February 2024: leap, from Thursday") << QDate(2024, 2, 1) << 5 << 33;
    }
    void slotPlacement()
    {
        QFETCH(QDate, month);
        QFETCH(int, firstSlot);
        QFETCH(int, lastSlot);
        Make();
        cal->SetDateTime(Day(month.year(), month.month(), 1));
        // In every month tested, slots 1 to 39 hold days of the month only, 40 to 42 hold the
        // information texts, and 43 to 50 are never valid.
        for (int slot = 1; slot <= 39; ++slot) {
            const bool holdsDay = slot >= firstSlot && slot <= lastSlot;
            QCOMPARE(cal->DaySlot(slot).Valid, holdsDay);
            if (holdsDay) {
                // Day numbers count on from 1 at firstSlot, and the upper text is the number
                // itself.
                QCOMPARE(cal->DaySlot(slot).Day, slot - firstSlot + 1);
                QCOMPARE(cal->DaySlot(slot).DayText, QString::number(slot - firstSlot + 1));
            }
        }
        for (int slot = 40; slot <= 42; ++slot)
            QVERIFY(cal->DaySlot(slot).Valid);
        for (int slot = 43; slot <= 50; ++slot)
            QVERIFY(!cal->DaySlot(slot).Valid);
        // The selected day is the grid's current cell.
        QCOMPARE(grid->Row(), (firstSlot - 1) / 7 + 1);
        // SetDateTime picked the 1st, so the current cell is firstSlot's: slot 7 gives row 1,
        // column 7.
        QCOMPARE(grid->Col(), (firstSlot - 1) % 7 + 1);
    }

    void weekNumbers_data()
    {
        // January 2011 starts on a Saturday and its first row is numbered 52, a week of 2010;
        // February 2015, 28 days from a Sunday, leaves row 6 without a number.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("January 2011") << QDate(2011, 1, 1) << QStringList{"52", "1", "2", "3", "4", "5"};
        QTest::newRow("September 2024 from Sunday") << QDate(2024, 9, 1) << QStringList{"35", "36", "37", "38", "39", "40"};
        QTest::newRow("February 2015: four Sunday rows") << QDate(2015, 2, 1) << QStringList{"5", "6", "7", "8", "9", ""};
    }
    void weekNumbers()
    {
        QFETCH(QDate, month);
        QFETCH(QStringList, expected);
        Make();
        cal->SetDateTime(Day(month.year(), month.month(), 15));
        for (int row = 1; row <= 6; ++row)
            QCOMPARE(cal->WeekNum(row), expected.at(row - 1));
    }

    // The lower line of every day cell of a month, in the order of the days.
    void monthCellTexts_data()
    {
        // Each row lists the lower texts day by day: festivals and solar terms take the place of
        // the lunar day, and the first day of a lunar month shows the month's name, as 冬月 on 1
        // December 2024.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("texts");
        QTest::newRow("2024-02: 立春, 除夕, 春节, 情人节, 雨水, 元宵节") << QDate(2024, 2, 1)
            << QStringLiteral("廿二 廿三 廿四 立春 廿六 廿七 廿八 廿九 除夕 春节 "
                              "初二 初三 初四 情人节 初六 初七 初八 初九 雨水 十一 "
                              "十二 十三 十四 元宵节 十六 十七 十八 十九 二十");
        QTest::newRow("2023-03: 惊蛰, 妇女节, 春分, 闰二") << QDate(2023, 3, 1)
            << QStringLiteral("初十 十一 十二 十三 十四 惊蛰 十六 妇女节 十八 十九 "
                              "二十 廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 "
                              "春分 闰二 初二 初三 初四 初五 初六 初七 初八 初九 初十");
        QTest::newRow("2024-12: 冬月, 大雪, 冬至, 圣诞节, 腊月") << QDate(2024, 12, 1)
            << QStringLiteral("冬月 初二 初三 初四 初五 大雪 初七 初八 初九 初十 "
                              "十一 十二 十三 十四 十五 十六 十七 十八 十九 二十 "
                              "冬至 廿二 廿三 廿四 圣诞节 廿六 廿七 廿八 廿九 三十 腊月");
        // On 1900-01-01, the first of 腊月, the Gregorian festival 元旦节 shows instead of the month
        // name.
        QTest::newRow("1900-01: 元旦节 on 腊月初一, 腊八节, 除夕, 春节") << QDate(1900, 1, 1)
            << QStringLiteral("元旦节 初二 初三 初四 初五 小寒 初七 腊八节 初九 初十 "
                              "十一 十二 十三 十四 十五 十六 十七 十八 十九 大寒 "
                              "廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 除夕 春节");
    }
    void monthCellTexts()
    {
        QFETCH(QDate, month);
        QFETCH(QString, texts);
        Make();
        cal->SetDateTime(Day(month.year(), month.month(), 1));
        const QStringList expected = texts.split(u' ');
        // Guards the data itself: a missing or extra word would shift every later day.
        QCOMPARE(expected.size(), month.daysInMonth());
        for (int d = 1; d <= expected.size(); ++d)
            QCOMPARE(cal->DaySlot(SlotOfDay(month.year(), month.month(), d)).CnText, expected[d - 1]);
    }

    // The colours of a day cell's two lines: the lower line by what it shows
    // (lunar day #008000, first of a lunar month #FF0000, Gregorian festival
    // #FF8000, solar term #5353FF, lunar festival ColorCnHolDay, set here to
    // #010203 to tell it from the Gregorian festival), the day number #FF0000
    // on Sunday and Saturday and ColorDate (set here to #112233) otherwise.
    void cellSlots_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("cnMonth");
        QTest::addColumn<QString>("cnDay");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cnColor");
        QTest::addColumn<QString>("dayColor");
        // Wraps newRow so each case is one call; colours are compared as QColor::name gives them,
        // lower-case #rrggbb.
        const auto row = [](const char* name, QDate date, const char* cnMonth, const char* cnDay, const char* text,
                            const char* cnColor, const char* dayColor) {
            QTest::newRow(name) << date << QString::fromUtf8(cnMonth) << QString::fromUtf8(cnDay)
                                << QString::fromUtf8(text) << QString(cnColor) << QString(dayColor);
        };
        row("2024-02-05 Monday, lunar day", {2024, 2, 5}, "腊月", "廿六", "廿六", "#008000", "#112233");
        row("2024-02-03 Saturday, lunar day", {2024, 2, 3}, "腊月", "廿四", "廿四", "#008000", "#ff0000");
        row("2024-02-04 Sunday, solar term", {2024, 2, 4}, "腊月", "廿五", "立春", "#5353ff", "#ff0000");
        // 除夕 and 春节 are lunar festivals and take ColorCnHolDay, not the Gregorian festival's
        // orange.
        row("2024-02-09 Friday, 除夕", {2024, 2, 9}, "腊月", "三十", "除夕", "#010203", "#112233");
        row("2024-02-10 Saturday, 春节", {2024, 2, 10}, "正月", "初一", "春节", "#010203", "#ff0000");
        row("2024-02-14 Wednesday, Gregorian festival", {2024, 2, 14}, "正月", "初五", "情人节", "#ff8000", "#112233");
        row("2023-03-22 Wednesday, first of a leap month", {2023, 3, 22}, "闰二", "初一", "闰二", "#ff0000", "#112233");
        row("2024-12-01 Sunday, first of 冬月", {2024, 12, 1}, "冬月", "初一", "冬月", "#ff0000", "#ff0000");
        row("1900-01-01 Monday, Gregorian festival over 腊月", {1900, 1, 1}, "腊月", "初一", "元旦节", "#ff8000",
            "#112233");
        // A lunar festival wins over a solar term on the same day: 中秋节 over 白露, 端午节 over 芒种.
        row("2014-09-08 Monday, 中秋节 over 白露", {2014, 9, 8}, "八月", "十五", "中秋节", "#010203", "#112233");
        row("2011-06-06 Monday, 端午节 over 芒种", {2011, 6, 6}, "五月", "初五", "端午节", "#010203", "#112233");
    }
    void cellSlots()
    {
        QFETCH(QDate, date);
        QFETCH(QString, cnMonth);
        QFETCH(QString, cnDay);
        QFETCH(QString, text);
        QFETCH(QString, cnColor);
        QFETCH(QString, dayColor);
        Make();
        // Set before SetDateTime so the fill that follows uses them; both differ from every fixed
        // colour in the rows.
        cal->SetColorDate(QColor(0x11, 0x22, 0x33));
        cal->SetColorCnHolDay(QColor(0x01, 0x02, 0x03));
        cal->SetDateTime(Day(date.year(), date.month(), date.day()));
        const calendar::TcnDateInf& s = cal->DaySlot(SlotOfDay(date.year(), date.month(), date.day()));
        QCOMPARE(s.CnMonth, cnMonth);
        QCOMPARE(s.CnDay, cnDay);
        QCOMPARE(s.CnText, text);
        QCOMPARE(s.CnColor.name(), cnColor);
        QCOMPARE(s.DayColor.name(), dayColor);
    }

    // The texts about the selected day: the sign, the lunar year, the date line.
    void selectedDayTexts()
    {
        Make();
        cal->SetDateTime(Day(2024, 2, 10));
        // For 2024-02-10, slots 40 to 42 hold texts about the selected day instead of day numbers:
        // the sign 宝瓶, the year 甲辰 and 龙年.
        QCOMPARE(cal->DaySlot(40).DayText, QStringLiteral("宝瓶"));
        QCOMPARE(cal->DaySlot(41).DayText, QStringLiteral("甲辰"));
        QCOMPARE(cal->DaySlot(42).DayText, QStringLiteral("龙年"));
        QCOMPARE(cal->CnMonth(), QStringLiteral("正月"));
        QCOMPARE(cal->CnDay(), QStringLiteral("初一"));
        QCOMPARE(cal->CnDate(), QStringLiteral("正月初一"));
        // The date line joins the ISO date, 农历 and the lunar month and day.
        QCOMPARE(cal->findChild<QLabel*>("FDateLineLabel")->text(), QStringLiteral("2024-02-10 农历正月初一"));
    }

    // Cells 41 and 42 name one lunar year together, also between 立春 and 春节.
    void yearPhrase_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("phrase");
        // The lunar year turns at 春节: 2024-02-04 is 立春 yet still reads 癸卯兔年, and only 2024-02-10
        // reads 甲辰龙年.
        QTest::newRow("2023-01-21 除夕") << Day(2023, 1, 21) << QStringLiteral("壬寅虎年");
        QTest::newRow("2023-01-22 春节, before 立春") << Day(2023, 1, 22) << QStringLiteral("癸卯兔年");
        QTest::newRow("2024-02-03") << Day(2024, 2, 3) << QStringLiteral("癸卯兔年");
        QTest::newRow("2024-02-04 立春, before 春节") << Day(2024, 2, 4) << QStringLiteral("癸卯兔年");
        QTest::newRow("2024-02-09 除夕") << Day(2024, 2, 9) << QStringLiteral("癸卯兔年");
        QTest::newRow("2024-02-10 春节") << Day(2024, 2, 10) << QStringLiteral("甲辰龙年");
    }
    void yearPhrase()
    {
        QFETCH(double, date);
        QFETCH(QString, phrase);
        Make();
        cal->SetDateTime(date);
        // Cell 41 gives the year's stem and branch and cell 42 its animal with 年, so the two join
        // into one phrase.
        QCOMPARE(cal->DaySlot(41).DayText + cal->DaySlot(42).DayText, phrase);
    }

    // The date line writes a leap month as a month (闰二月); the cell keeps 闰二.
    void dateLineOfALeapMonth_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cellText");
        // 2023 has a leap second month: 03-20 is in 二月, 03-22 opens 闰二月, and 04-19 is its 29th.
        QTest::newRow("2023-03-20 二月 day 29") << Day(2023, 3, 20) << QStringLiteral("2023-03-20 农历二月廿九")
                                               << QStringLiteral("廿九");
        QTest::newRow("2023-03-22 闰二 day 1") << Day(2023, 3, 22) << QStringLiteral("2023-03-22 农历闰二月初一")
                                              << QStringLiteral("闰二");
        QTest::newRow("2023-04-19 闰二 day 29") << Day(2023, 4, 19) << QStringLiteral("2023-04-19 农历闰二月廿九")
                                               << QStringLiteral("廿九");
        QTest::newRow("2033-12-22 闰十一 day 1") << Day(2033, 12, 22)
                                               << QStringLiteral("2033-12-22 农历闰十一月初一") << QStringLiteral("闰十一");
    }
    void dateLineOfALeapMonth()
    {
        QFETCH(double, date);
        QFETCH(QString, line);
        QFETCH(QString, cellText);
        Make();
        cal->SetDateTime(date);
        QCOMPARE(cal->findChild<QLabel*>("FDateLineLabel")->text(), line);
        // CnDate is exactly the part of the line after 农历.
        QCOMPARE(cal->CnDate(), line.section(QStringLiteral("农历"), 1));
        int y = 0, m = 0, d = 0;
        // The day's slot is found from the Gregorian date decoded back out of the value.
        lunar::DecodeDate(date, y, m, d);
        QCOMPARE(cal->DaySlot(SlotOfDay(y, m, d)).CnText, cellText);
    }

    void dateLineBefore1949ShowsEra()
    {
        Make();
        // 1900-01-31 is 正月初一 of 光绪26年; this early the era text takes the ISO date's place in the
        // line, while the year and month labels stay Gregorian.
        cal->SetDateTime(Day(1900, 1, 31));
        QCOMPARE(cal->findChild<QLabel*>("FDateLineLabel")->text(),
                 QStringLiteral("[清]德宗 爱新觉罗载湉 光绪26年 农历正月初一"));
        QCOMPARE(cal->findChild<QLabel*>("FYearLabel")->text(), QStringLiteral("1900"));
        QCOMPARE(cal->findChild<QLabel*>("FMonthLabel")->text(), QStringLiteral("1"));
    }

    // ---- OnChange ---------------------------------------------------------

    void onChangeCounts()
    {
        Make();
        // 0.4375 is 10.5 / 24, the clock's 10:30 as a fraction of a day.
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.4375); // window creation selected today at 10:30
        cal->SetDateTime(Day(2020, 5, 6));
        // Writing the same value again raises nothing.
        cal->SetDateTime(Day(2020, 5, 6));
        QCOMPARE(changes, 1);
        // Another time on the same day is still a new value.
        cal->SetDateTime(Day(2020, 5, 6) + 0.25); // another time of the same day
        QCOMPARE(changes, 2);
        cal->SetDateTime(Day(2020, 5, 7)); // same month: filled again all the same
        QCOMPARE(changes, 3);
    }

    void outOfRangeDatesAreIgnored_data()
    {
        // Values past 2100-12-31, before year 1, NaN and infinity: each must leave the value as it
        // was and raise no OnChange.
        QTest::addColumn<double>("value");
        QTest::newRow("2101-01-01") << Day(2101, 1, 1);
        QTest::newRow("9999-12-31") << Day(9999, 12, 31);
        // Raw numbers rather than dates built by Day.
        QTest::newRow("far beyond") << 1e12;
        QTest::newRow("before year 1") << -1e9;
        QTest::newRow("not a number") << std::nan("");
        QTest::newRow("infinity") << HUGE_VAL;
    }
    void outOfRangeDatesAreIgnored()
    {
        QFETCH(double, value);
        Make();
        const double before = cal->DateTime();
        cal->SetDateTime(value);
        QCOMPARE(cal->DateTime(), before);
        QCOMPARE(changes, 0);
    }

    void rangeEnds()
    {
        Make();
        // The first and last days the calendar accepts; each differs from the start date, hence
        // two changes.
        cal->SetDateTime(Day(1, 1, 1));
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("0001-01-01"));
        cal->SetDateTime(Day(2100, 12, 31));
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-12-31"));
        QCOMPARE(changes, 2);
    }

    void colourWritesRefill()
    {
        Make();
        // A colour used in the day cells refills the month, and the fill raises OnChange.
        cal->SetColorCnDate(QColor(0x12, 0x34, 0x56));
        QCOMPARE(changes, 1);
        cal->SetColorCnDate(QColor(0x12, 0x34, 0x56)); // unchanged: nothing to do
        QCOMPARE(changes, 1);
        // Today's slot, selected at window creation, now carries the new lower-text colour.
        QCOMPARE(cal->DaySlot(SlotOfDay(2013, 1, 3)).CnColor, QColor(0x12, 0x34, 0x56));
        cal->SetColorSelectedEnd(Qt::blue); // repaint only
        cal->SetColorBackYear(Qt::blue);    // rebuild only
        QCOMPARE(changes, 1);
    }

    void handlerExceptionsAreSwallowed()
    {
        Make();
        // A throwing handler must not stop the write that raised it.
        cal->OnChange = [](QObject*) { throw std::runtime_error("handler failed"); };
        cal->SetDateTime(Day(2020, 5, 6));
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2020-05-06"));
        cal->OnDrawDateCell = [](QObject*, int, QPainter*, QRect, bool, QString&, bool&) {
            throw std::runtime_error("draw failed");
        };
        // grab paints through OnDrawDateCell, and its exception must not escape the paint.
        cal->grab();
        cal->OnDateClick = [](QObject*) { throw std::runtime_error("click failed"); };
        // May 2020 starts on Friday, slot 6, so cell (2, 2), slot 9, is 4 May; the click must
        // still select it.
        ClickCell(2, 2);
        QVERIFY(cal->DateTime() != Day(2020, 5, 6));
    }

    // ---- the user's choice ------------------------------------------------

    void clickingTheSelectedDay()
    {
        Make(); // today 2013-01-03 10:30
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        ClickCell(col, row);
        // A click sets the day at 00:00; the 10:30 of creation is dropped, so even the selected
        // day's own cell makes a change.
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3)); // now at 00:00
        QCOMPARE(changes, 1);
        QCOMPARE(dateSelects, 1);
        // A second click on the same day, now equal in value, raises OnDateSelect but no OnChange.
        ClickCell(col, row);
        QCOMPARE(changes, 1);
        QCOMPARE(dateSelects, 2);
    }

    void clickingAnotherDay()
    {
        Make();
        int col = 0, row = 0;
        // 20 January 2013 is slot 22: column 1, row 4.
        CellOfDay(2013, 1, 20, col, row);
        ClickCell(col, row);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2013-01-20"));
        QCOMPARE(grid->Col(), col);
        QCOMPARE(grid->Row(), row);
        QCOMPARE(changes, 1);
        QCOMPARE(dateSelects, 1); // at the release only
    }

    void refusedClicks_data()
    {
        // January 2013 fills slots 3 to 33: cell (1, 1) is slot 1, before the 1st; (7, 5) is slot
        // 35, after the 31st; (6, 6) is slot 41, an information text.
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        // January 2013 runs from Tuesday (slot 3) to Thursday (slot 33).
        QTest::newRow("header row") << 4 << 0;
        QTest::newRow("week-number column") << 0 << 2;
        QTest::newRow("filler column") << 8 << 2;
        QTest::newRow("empty cell before the 1st") << 1 << 1;
        QTest::newRow("empty cell after the last") << 7 << 5;
        QTest::newRow("information text") << 6 << 6;
    }
    void refusedClicks()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        Make();
        // Neither the value nor the grid's current cell may move, and no event may be raised.
        const double before = cal->DateTime();
        const int c0 = grid->Col(), r0 = grid->Row();
        ClickCell(col, row);
        QCOMPARE(cal->DateTime(), before);
        QCOMPARE(grid->Col(), c0);
        QCOMPARE(grid->Row(), r0);
        QCOMPARE(changes, 0);
        QCOMPARE(dateSelects, 0);
    }

    void arrowKeys_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("right to the next day") << QDate(2013, 1, 3) << int(Qt::Key_Right) << QDate(2013, 1, 4);
        QTest::newRow("down a week") << QDate(2013, 1, 3) << int(Qt::Key_Down) << QDate(2013, 1, 10);
        // 1 January 2013 is slot 3; left leads to the empty slot 2, so the key does nothing.
        QTest::newRow("left onto an empty cell") << QDate(2013, 1, 1) << int(Qt::Key_Left) << QDate(2013, 1, 1);
        QTest::newRow("up onto the header") << QDate(2013, 1, 3) << int(Qt::Key_Up) << QDate(2013, 1, 3);
        QTest::newRow("down onto an empty cell") << QDate(2013, 1, 31) << int(Qt::Key_Down) << QDate(2013, 1, 31);
        // 5 January is Saturday in column 7, so right would enter the filler; 6 January is Sunday
        // in column 1, so left would enter the week numbers.
        QTest::newRow("right into the filler") << QDate(2013, 1, 5) << int(Qt::Key_Right) << QDate(2013, 1, 5);
        QTest::newRow("left into the week numbers") << QDate(2013, 1, 6) << int(Qt::Key_Left) << QDate(2013, 1, 6);
        QTest::newRow("down onto an information text") << QDate(2025, 3, 26) << int(Qt::Key_Down) << QDate(2025, 3, 26);
    }
    void arrowKeys()
    {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(QDate, expected);
        Make();
        cal->SetDateTime(Day(start.year(), start.month(), start.day()));
        // SetDateTime's own change is not counted, only the key's.
        changes = 0;
        // The key reaches the grid only while it has focus.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(Ymd(cal->DateTime()), expected.toString(Qt::ISODate));
        // A refused move raises no OnChange.
        QCOMPARE(changes, start == expected ? 0 : 1);
        int col = 0, row = 0;
        CellOfDay(expected.year(), expected.month(), expected.day(), col, row);
        QCOMPARE(grid->Col(), col);
        QCOMPARE(grid->Row(), row);
        QCOMPARE(dateClicks, 0); // no mouse press has set the click flag
    }

    void dateClickNeedsAnEarlierPress()
    {
        Make();
        ClickCell(4, 2); // the first press sets the flag only after it was handled
        QCOMPARE(dateClicks, 0);
        // Day 10 in cell (5, 2): the first press has set the flag, so this click raises
        // OnDateClick.
        ClickCell(5, 2);
        QCOMPARE(dateClicks, 1);
        // An arrow key raises OnDateClick too while the flag stays set.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(dateClicks, 2);
        QEvent leave(QEvent::Leave); // the pointer leaves a part of the control
        QApplication::sendEvent(grid, &leave);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(dateClicks, 2);
        // Four moves, each a change: the 9th, 10th, 11th and 12th of January.
        QCOMPARE(changes, 4);
    }

    // ---- navigation -------------------------------------------------------

    void navigation_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        // Month and year steps keep the day of the month where it exists and otherwise take the
        // month's last day: 31 March goes to 30 April, and 29 February 2012 a year on goes to 28
        // February.
        QTest::newRow("month up in December") << QDate(2012, 12, 15) << "month+" << "2013-01-15";
        QTest::newRow("month down in January") << QDate(2013, 1, 15) << "month-" << "2012-12-15";
        QTest::newRow("31 March on to April") << QDate(2013, 3, 31) << "month+" << "2013-04-30";
        QTest::newRow("31 January on to February") << QDate(2012, 1, 31) << "month+" << "2012-02-29";
        QTest::newRow("menu February on 30 January") << QDate(2013, 1, 30) << "MenuMonth_1" << "2013-02-28";
        // 1900 is no leap year, so the 29th falls to the 28th.
        QTest::newRow("menu 1900 on 29 February 2012") << QDate(2012, 2, 29) << "MenuYear_1900" << "1900-02-28";
        // MenuYear_History_10 names both the submenu action of the century titled 0 and the leaf
        // for year 10; the leaf moves to 0010-05-05.
        QTest::newRow("menu history 10") << QDate(2012, 5, 5) << "MenuYear_History_10" << "0010-05-05";
        QTest::newRow("year up on 29 February 2012") << QDate(2012, 2, 29) << "year+" << "2013-02-28";
        QTest::newRow("year down from 2100") << QDate(2100, 6, 1) << "year-" << "2099-06-01";
        // At the ends of the range the step is refused and the value, time included, stays.
        QTest::newRow("no month after December 2100") << QDate(2100, 12, 31) << "month+" << "2100-12-31";
        QTest::newRow("no month before January 1") << QDate(1, 1, 1) << "month-" << "0001-01-01";
        QTest::newRow("no year after 2100") << QDate(2100, 3, 1) << "year+" << "2100-03-01";
    }
    void navigation()
    {
        QFETCH(QDate, start);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        Make();
        // Starting at 18:00 lets the test see whether a move dropped the time.
        cal->SetDateTime(DayAt(start.year(), start.month(), start.day(), 0.75));
        auto* monthUpDown = cal->findChild<UpDown*>("FMonthUpDown");
        auto* yearUpDown = cal->findChild<UpDown*>("FYearUpDown");
        if (action == "month+" || action == "month-" || action == "year+" || action == "year-") {
            UpDown* ud = action.startsWith("month") ? monthUpDown : yearUpDown;
            // The upper arrow steps forward, the lower one back.
            const QPoint arrow(ud->width() / 2, action.endsWith('+') ? 2 : ud->height() - 3);
            // Two pixels from the top hits the upper arrow, three from the bottom the lower one.
            QTest::mouseClick(ud, Qt::LeftButton, {}, arrow);
        } else {
            QAction* item = nullptr;
            // findChildren by name can return a submenu's action beside a leaf of the same name;
            // only the action without a menu is triggered.
            for (QAction* a : cal->findChildren<QAction*>(action))
                if (!a->menu())
                    item = a;
            QVERIFY(item);
            item->trigger();
        }
        QCOMPARE(Ymd(cal->DateTime()), expected);
        // Only a date that moved is set at 00:00; a refused step keeps 18:00.
        const bool moved = expected != start.toString(Qt::ISODate);
        if (moved)
            QCOMPARE(cal->DateTime() - std::floor(cal->DateTime()), 0.0); // time of day dropped
        // The up-downs stand at the date shown, also after a refused step.
        QCOMPARE(yearUpDown->Position(), expected.left(4).toInt());
        // The month is read from the expected ISO text, characters 5 and 6.
        QCOMPARE(monthUpDown->Position(), expected.mid(5, 2).toInt());
    }

    void refusedStepDoesNotJumpLater()
    {
        Make();
        cal->SetDateTime(Day(2100, 12, 10));
        auto* monthUpDown = cal->findChild<UpDown*>("FMonthUpDown");
        // Two refused steps past December 2100 must not leave the up-down ahead of the date: a
        // step back then lands on November, one month before the date shown.
        monthUpDown->Step(calendar::UpDownButton::Next);
        monthUpDown->Step(calendar::UpDownButton::Next);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-12-10"));
        monthUpDown->Step(calendar::UpDownButton::Previous);
        QCOMPARE(Ymd(cal->DateTime()), QStringLiteral("2100-11-10"));
    }

    void todayKeepsTheTime()
    {
        Make();
        cal->SetDateTime(Day(2001, 2, 3));
        changes = 0;
        // Each way of going to today takes the clock's time with it: 12:00 is 0.5, 18:00 is 0.75
        // and 21:00 is 0.875.
        now = QDateTime(QDate(2013, 1, 3), QTime(12, 0));
        cal->findChild<QAction*>("MenuMonth_ToDay")->trigger();
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.5);
        now = QDateTime(QDate(2013, 1, 3), QTime(18, 0));
        cal->findChild<QAction*>("MenuYear_ToDay")->trigger();
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.75);
        now = QDateTime(QDate(2013, 1, 3), QTime(21, 0));
        auto* todayLabel = cal->findChild<QLabel*>("FTodayLabel");
        // A left click on the today label goes to today as the ToDay menu items do.
        QTest::mouseClick(todayLabel, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(cal->DateTime(), Day(2013, 1, 3) + 0.875);
        // Three moves, three changes, since each time of day differs.
        QCOMPARE(changes, 3);
    }

    // ---- menus ------------------------------------------------------------

    void monthMenu()
    {
        Make();
        auto* menu = cal->findChild<QMenu*>("FMonthMenu");
        const QList<QAction*> items = menu->actions();
        // Today, a separator, the twelve months, another separator and the look-up: 16 items.
        QCOMPARE(items.size(), 16);
        QCOMPARE(items[0]->objectName(), QStringLiteral("MenuMonth_ToDay"));
        QCOMPARE(items[0]->text(), QStringLiteral("今日"));
        // Today is the menu's default action.
        QCOMPARE(menu->defaultAction(), items[0]);
        QVERIFY(items[1]->isSeparator());
        QCOMPARE(items[1]->objectName(), QStringLiteral("MenuMonth_ToDay_"));
        // Chinese month names whatever the desktop's locale.
        const QStringList names = QStringLiteral("一月 二月 三月 四月 五月 六月 七月 八月 九月 十月 十一月 十二月").split(u' ');
        for (int m = 1; m <= 12; ++m) {
            // Object names count months from 0, while the data holds the month from 1.
            QCOMPARE(items[m + 1]->objectName(), QStringLiteral("MenuMonth_%1").arg(m - 1));
            QCOMPARE(items[m + 1]->text(), names[m - 1]);
            QCOMPARE(items[m + 1]->data().toInt(), m);
        }
        // Then the lunar date look-up.
        QVERIFY(items[14]->isSeparator());
        QCOMPARE(items[15]->objectName(), QStringLiteral("MenuMonth_LunarLookUp"));
        QCOMPARE(items[15]->text(), QStringLiteral("农历查询…"));
    }

    void yearMenu()
    {
        Make();
        auto* menu = cal->findChild<QMenu*>("FYearMenu");
        const QList<QAction*> items = menu->actions();
        // Today, a separator, the history submenu, a separator, twenty decades 1900 to 2090 in
        // items 4 to 23, a separator and the look-up: 26 items.
        QCOMPARE(items.size(), 26);
        QCOMPARE(items[0]->objectName(), QStringLiteral("MenuYear_ToDay"));
        QCOMPARE(menu->defaultAction(), items[0]);
        QCOMPARE(items[1]->objectName(), QStringLiteral("MenuYear_ToDay_1"));
        QCOMPARE(items[2]->text(), QStringLiteral("历史日期"));
        QCOMPARE(items[2]->objectName(), QStringLiteral("MenuYear_History"));
        QCOMPARE(items[3]->objectName(), QStringLiteral("MenuYear_ToDay_2"));
        QCOMPARE(items[4]->text(), QStringLiteral("1900"));
        QCOMPARE(items[23]->text(), QStringLiteral("2090"));
        QVERIFY(items[24]->isSeparator());
        QCOMPARE(items[25]->objectName(), QStringLiteral("MenuYear_LunarLookUp"));
        QCOMPARE(items[25]->text(), QStringLiteral("农历查询…"));

        // items[2] is the history item; its submenu holds the centuries.
        const QList<QAction*> centuries = items[2]->menu()->actions();
        // Nineteen centuries titled 0 to 1800; each century's action is named after its first
        // year, as MenuYear_History_10 for the one titled 0.
        QCOMPARE(centuries.size(), 19);
        QCOMPARE(centuries[0]->text(), QStringLiteral("0"));
        QCOMPARE(centuries[0]->objectName(), QStringLiteral("MenuYear_History_10"));
        QCOMPARE(centuries[18]->text(), QStringLiteral("1800"));
        QCOMPARE(centuries[18]->objectName(), QStringLiteral("MenuYear_History_1810"));
        const QList<QAction*> first = centuries[0]->menu()->actions();
        // The century titled 0 offers ten years, from 10 to 100.
        QCOMPARE(first.size(), 10);
        QCOMPARE(first.front()->data().toInt(), 10);
        QCOMPARE(first.back()->data().toInt(), 100);
        QCOMPARE(first.back()->objectName(), QStringLiteral("MenuYear_History_100"));

        // Every year offered, and where: 1 to 9 and 2100 nowhere, 1901 to 1909
        // only under "1900".
        QMap<int, QStringList> offeredUnder;
        // A std::function so the lambda can call itself on submenus; leaves with positive data are
        // years, recorded under the title of the menu that holds them, while items without data
        // read as 0 and are skipped.
        const std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (a->data().toInt() > 0)
                    offeredUnder[a->data().toInt()] << m->title();
            }
        };
        walk(menu);
        // Years 1 to 9 and 2100 are accepted dates yet are offered nowhere in the menu.
        for (int y = 1; y <= 9; ++y)
            QVERIFY(!offeredUnder.contains(y));
        QVERIFY(!offeredUnder.contains(2100));
        // 1901 to 1909 appear only under the decade titled 1900.
        for (int y = 1901; y <= 1909; ++y)
            QCOMPARE(offeredUnder[y], QStringList{"1900"});
        // 1900 appears twice: as the last year of the century titled 1800 and in the decade 1900.
        QCOMPARE(offeredUnder[1900], (QStringList{"1800", "1900"}));
        QCOMPARE(offeredUnder[2099], QStringList{"2090"});
    }

    // ---- marks: 休/班 and the owner's marked days --------------------------

    void offDaysFollowTheLookUp()
    {
        Make();
        // Showing the marks is off by default, yet each day's OffDay is still filled.
        QVERIFY(!cal->ShowOffDays());
        cal->SetDateTime(Day(2024, 2, 10));
        // 2024-02-04 is a working Sunday and 2024-02-10 a rest day.
        const auto offDay = [this](int d) { return cal->DaySlot(SlotOfDay(2024, 2, d)).OffDay; };
        QCOMPARE(offDay(4), lunar::OffDay::Work);
        QCOMPARE(offDay(10), lunar::OffDay::Rest);
        QCOMPARE(offDay(20), lunar::OffDay::None);
        // A look-up with the user's days changes the shown month at once,
        // without a fill (no OnChange), and every later month.
        lunar::OffDays user;
        // User lines add days: 20 February becomes a rest day while the built-in working day 4
        // February stays.
        user.AddUserText("2024-02-20 休\n2024-03-02 班\n");
        changes = 0;
        // Applied to the month shown at once, without a refill, hence no OnChange.
        cal->SetOffDays(user);
        QCOMPARE(offDay(20), lunar::OffDay::Rest);
        QCOMPARE(offDay(4), lunar::OffDay::Work);
        QCOMPARE(changes, 0);
        // Later months use the new look-up too: 2 March is the user's working day.
        cal->SetDateTime(Day(2024, 3, 1));
        QCOMPARE(cal->DaySlot(SlotOfDay(2024, 3, 2)).OffDay, lunar::OffDay::Work);
        QCOMPARE(cal->DaySlot(SlotOfDay(2024, 3, 1)).OffDay, lunar::OffDay::None);
    }

    void markedDaysBelongToTheirMonth()
    {
        Make();
        cal->SetDateTime(Day(2024, 2, 10));
        // 0, 32 and -1 are not days of February 2024 and are dropped; 29 is kept in the leap year.
        cal->SetMarkedDays({3, 14, 29, 0, 32, -1});
        QCOMPARE(cal->MarkedDays(), (QSet<int>{3, 14, 29}));
        // Another day of the month, a refill for a colour: the marks stay.
        cal->SetDateTime(Day(2024, 2, 20));
        cal->SetColorCnDate(QColor(0x00, 0x60, 0x00));
        QCOMPARE(cal->MarkedDays(), (QSet<int>{3, 14, 29}));
        // Another month: they were February's.
        cal->SetDateTime(Day(2024, 3, 20));
        QVERIFY(cal->MarkedDays().isEmpty());
        cal->SetMarkedDays({1});
        // The same month number in another year counts as another month.
        cal->SetDateTime(Day(2025, 3, 20)); // the same month of another year
        QVERIFY(cal->MarkedDays().isEmpty());
    }

    // ---- the lunar date look-up ---------------------------------------------

    // Opens "农历查询…" from the given menu item and lets act drive the dialog.
    void RunLunarLookUp(const char* item, const std::function<void(calendar::LunarLookUpDlg*)>& act)
    {
        // ran and act are captured by reference; the timer fires only once the dialog's own event
        // loop is running, so the lambda finds the dialog as the active modal widget.
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<calendar::LunarLookUpDlg*>(QApplication::activeModalWidget());
            // A failed QVERIFY returns from the lambda only; ran then stays false and the check
            // after trigger fails as well.
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("LunarLookUpDlg"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("农历查询"));
            ran = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject(); // a failed check must not leave the dialog open
        });
        // Blocks in the dialog until it closes, while the timer's lambda runs inside it.
        cal->findChild<QAction*>(item)->trigger();
        // Proves the dialog was opened and reached.
        QVERIFY(ran);
    }

    void lunarLookUpMovesTheCalendar_data()
    {
        // Lunar year, month (negative for the leap month) and day picked in the dialog, the
        // Gregorian date the calendar must move to, and the line the dialog shows for it.
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month"); // negative: the leap month
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("solar"); // what the dialog shows of the day
        QTest::newRow("2024 正月十五") << 2024 << 1 << 15 << "2024-02-24" << QStringLiteral("公历 2024年2月24日 星期六");
        QTest::newRow("2023 闰二月初一") << 2023 << -2 << 1 << "2023-03-22" << QStringLiteral("公历 2023年3月22日 星期三");
        // 二月三十 of 2023 is the day before 闰二月初一.
        QTest::newRow("2023 二月三十") << 2023 << 2 << 30 << "2023-03-21" << QStringLiteral("公历 2023年3月21日 星期二");
        QTest::newRow("1900 正月初一") << 1900 << 1 << 1 << "1900-01-31" << QStringLiteral("公历 1900年1月31日 星期三");
        QTest::newRow("2033 闰十一月初一") << 2033 << -11 << 1 << "2033-12-22"
                                          << QStringLiteral("公历 2033年12月22日 星期四");
    }
    void lunarLookUpMovesTheCalendar()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, expected);
        QFETCH(QString, solar);
        Make();
        cal->SetDateTime(Day(2013, 1, 3));
        changes = 0;
        RunLunarLookUp("MenuYear_LunarLookUp", [&](calendar::LunarLookUpDlg* d) {
            d->spnYear->setValue(year);
            // Months are found by their data, so the leap month is asked for as -2, not by
            // position.
            const int m = d->cmbMonth->findData(month);
            QVERIFY(m >= 0);
            d->cmbMonth->setCurrentIndex(m);
            // Day items start with 初一 at index 0.
            d->cmbDay->setCurrentIndex(day - 1);
            QCOMPARE(d->lblSolar->text(), solar);
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
        });
        QCOMPARE(Ymd(cal->DateTime()), expected);
        // The look-up sets the day at 00:00.
        QCOMPARE(cal->DateTime(), std::floor(cal->DateTime())); // at 00:00
        QCOMPARE(changes, 1);
    }

    void lunarLookUpStartsOnTheSelectedDayAndCancels()
    {
        Make();
        // 06:00 on 闰二月初一: the dialog must open on that lunar day.
        cal->SetDateTime(Day(2023, 3, 22) + 0.25); // 闰二月初一
        changes = 0;
        RunLunarLookUp("MenuMonth_LunarLookUp", [&](calendar::LunarLookUpDlg* d) {
            QCOMPARE(d->spnYear->value(), 2023);
            QCOMPARE(d->cmbMonth->currentText(), QStringLiteral("闰二月"));
            QCOMPARE(d->cmbDay->currentText(), QStringLiteral("初一"));
            QCOMPARE(d->lblYearName->text(), QStringLiteral("癸卯兔年"));
            // A change in the dialog followed by Cancel must leave the calendar, time included, as
            // it was.
            d->spnYear->setValue(2024);
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(cal->DateTime(), Day(2023, 3, 22) + 0.25);
        QCOMPARE(changes, 0);
    }

    // Only dates that exist can be picked: the months of the year shown, its
    // leap month among them, the days of the month shown; a choice that stops
    // existing moves to the nearest one that does.
    void lunarLookUpOffersOnlyRealDates()
    {
        // Asks for 闰二月三十 of 2023, which doesn't exist: the dialog offers 13 months with 闰二月 third
        // and takes its 29th.
        calendar::LunarLookUpDlg d(2023, 2, true, 30, nullptr);
        QCOMPARE(d.cmbMonth->count(), 13);
        QCOMPARE(d.cmbMonth->itemText(2), QStringLiteral("闰二月"));
        QCOMPARE(d.cmbMonth->currentText(), QStringLiteral("闰二月"));
        QCOMPARE(d.cmbDay->count(), lunar::LunarMonthLength(2023, 2, true));
        QCOMPARE(d.cmbDay->count(), 29); // 闰二月 2023 has no 三十: the 29th is taken
        QCOMPARE(d.cmbDay->currentText(), QStringLiteral("廿九"));

        // 二月 has 30 days, so 三十 can be picked; going back to the leap month moves the choice to
        // 廿九.
        d.cmbMonth->setCurrentIndex(d.cmbMonth->findData(2)); // 二月, 30 days
        QCOMPARE(d.cmbDay->count(), 30);
        d.cmbDay->setCurrentIndex(29);
        QCOMPARE(d.cmbDay->currentText(), QStringLiteral("三十"));
        d.cmbMonth->setCurrentIndex(d.cmbMonth->findData(-2)); // back to 29 days
        QCOMPARE(d.cmbDay->currentText(), QStringLiteral("廿九"));

        // 2024 has no leap month: the 闰 entry disappears and the choice moves to the plain month.
        d.spnYear->setValue(2024); // no leap month: 闰二月 becomes 二月
        QCOMPARE(d.cmbMonth->count(), 12);
        QCOMPARE(d.cmbMonth->currentText(), QStringLiteral("二月"));
        QCOMPARE(d.cmbMonth->findData(-2), -1);

        // The year box clamps to the range 1 to 2100.
        d.spnYear->setValue(2101); // the calendar ends with 2100
        QCOMPARE(d.spnYear->value(), 2100);
        d.spnYear->setValue(0);
        QCOMPARE(d.spnYear->value(), 1);

        // Every day offered in 2100 is one the calendar can show.
        d.spnYear->setValue(2100);
        // The last day of the last month of lunar 2100 must still fall on or before 2100-12-31,
        // with OK enabled.
        d.cmbMonth->setCurrentIndex(d.cmbMonth->count() - 1);
        d.cmbDay->setCurrentIndex(d.cmbDay->count() - 1);
        double last = 0;
        QVERIFY(d.SelectedDate(last));
        QVERIFY(last <= Day(2100, 12, 31));
        QVERIFY(d.btnOk->isEnabled());
    }

    void contextMenus()
    {
        Make();
        auto* yearMenu = cal->findChild<QMenu*>("FYearMenu");
        auto* yearLabel = cal->findChild<QLabel*>("FYearLabel");
        // A context menu on the year label opens the year menu.
        QContextMenuEvent onLabel(QContextMenuEvent::Mouse, QPoint(3, 3), yearLabel->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(yearLabel, &onLabel);
        QVERIFY(yearMenu->isVisible());
        yearMenu->hide();

        // With the title shown the grid has no menu; without it, the year menu.
        QContextMenuEvent onGrid(QContextMenuEvent::Mouse, QPoint(50, 50), grid->mapToGlobal(QPoint(50, 50)));
        // With the title shown, the grid has no menu of its own.
        QApplication::sendEvent(grid, &onGrid);
        QVERIFY(!yearMenu->isVisible());
        cal->SetShowTitle(false);
        QApplication::sendEvent(grid, &onGrid);
        QVERIFY(yearMenu->isVisible());
        yearMenu->hide();

        // A left click on the year label opens the menu at the cursor's global position, so the
        // cursor is placed there first.
        QCursor::setPos(yearLabel->mapToGlobal(QPoint(4, 4)));
        QTest::mouseClick(yearLabel, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(yearMenu->isVisible());
        QCOMPARE(yearMenu->pos(), yearLabel->mapToGlobal(QPoint(4, 4)));
        yearMenu->hide();
    }

    // ---- title strip ------------------------------------------------------

    void titleLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("topLeft");
        // Corners within the control; the labels don't move when the control is resized to 420 x
        // 300.
        QTest::newRow("today") << "FTodayLabel" << QPoint(272, 18);
        QTest::newRow("month unit") << "FMonthUnitLabel" << QPoint(45, 20);
        QTest::newRow("year") << "FYearLabel" << QPoint(120, 0);
        QTest::newRow("year unit") << "FYearUnitLabel" << QPoint(205, 18);
        QTest::newRow("date line") << "FDateLineLabel" << QPoint(10, 236);
    }
    void titleLabels()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, topLeft);
        Make();
        cal->resize(420, 300); // labels keep their places
        QCOMPARE(cal->findChild<QLabel*>(name)->pos(), topLeft);
    }

    void monthNumberIsRightAligned()
    {
        Make();
        auto* label = cal->findChild<QLabel*>("FMonthLabel");
        QCOMPARE(label->y(), 3);
        QCOMPARE(label->x() + label->width(), 43); // 34 plus one blank at 96 dpi
        cal->SetDateTime(Day(2013, 12, 1));
        QCOMPARE(label->text(), QStringLiteral("12"));
        // With two digits the label grows to the left: its right edge stays at 43.
        QCOMPARE(label->x() + label->width(), 43);
        auto* ud = cal->findChild<UpDown*>("FMonthUpDown");
        QCOMPARE(ud->pos(), QPoint(60, 10));
        const int extent = ud->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The up-downs take their width from the style's scroll-bar extent and one and a half
        // times it as their height.
        QCOMPARE(ud->size(), QSize(extent, extent * 3 / 2));
        QCOMPARE(cal->findChild<UpDown*>("FYearUpDown")->pos(), QPoint(220, 10));
    }

    // ---- pixels -----------------------------------------------------------

    void selectionGradientAndFrame()
    {
        Make();
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        const QImage cell = GrabCell(col, row);
        // 27, row1 of the default layout.
        QCOMPARE(cell.height(), 27);
        // Rows 1 and 25 of the cell match rows 1 and 25 of the 27-pixel gradient in fillGradient;
        // the edge pixels are the frame colour #009346.
        QCOMPARE(cell.pixel(1, 1) & 0xFFFFFF, 0x00B054u);
        QCOMPARE(cell.pixel(1, 25) & 0xFFFFFF, 0x00D364u);
        QCOMPARE(cell.pixel(0, 13) & 0xFFFFFF, 0x009346u); // the frame
        QCOMPARE(cell.pixel(20, 26) & 0xFFFFFF, 0x009346u);
    }

    void hideSelectionWithoutFocus()
    {
        Make();
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        bool selectedSeen = false;
        // Records whether the draw event for day 3 reports it as selected.
        cal->OnDrawDateCell = [&](QObject*, int day, QPainter*, QRect, bool selected, QString&, bool&) {
            if (day == 3)
                selectedSeen = selected;
        };
        // Without focus and with hiding on, the cell must be painted unselected even though the
        // event says selected.
        grid->clearFocus();
        cal->SetHideSelection(true);
        const QImage cell = GrabCell(col, row);
        QVERIFY(selectedSeen); // the draw event still says selected
        QVERIFY((cell.pixel(1, 1) & 0xFFFFFF) != 0x00B054u);
        QVERIFY((cell.pixel(0, 13) & 0xFFFFFF) != 0x009346u);
    }

    void weekendDayNumbersAreRed()
    {
        Make();
        cal->SetColorDate(QColor(0, 0, 0xFF));
        cal->SetColorTitleWeekEnd(QColor(0, 0xFF, 0));
        cal->SetShowBackYearMonth(false);
        // Selecting the 16th moves the gradient off row 2, so it doesn't colour the cells counted.
        cal->SetDateTime(Day(2013, 1, 16)); // away from the cells looked at
        // Counts the pixels of exactly one colour in the upper half of a cell, where the day
        // number is drawn.
        const auto countUpper = [this](int col, int row, QRgb color) {
            const QImage cell = GrabCell(col, row);
            int n = 0;
            for (int y = 0; y < cell.height() / 2; ++y)
                for (int x = 0; x < cell.width(); ++x)
                    n += (cell.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
            return n;
        };
        // Row 2: Sunday 6 .. Saturday 12.
        QVERIFY(countUpper(1, 2, qRgb(0xFF, 0, 0)) > 0);
        // Saturday the 12th in column 7 is red like Sunday, not the green of ColorTitleWeekEnd.
        QVERIFY(countUpper(7, 2, qRgb(0xFF, 0, 0)) > 0);
        QCOMPARE(countUpper(3, 2, qRgb(0xFF, 0, 0)), 0);
        // Tuesday the 8th uses ColorDate.
        QVERIFY(countUpper(3, 2, qRgb(0, 0, 0xFF)) > 0);
    }

    void drawEventsReplaceTextAndFrame()
    {
        Make();
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        // defaultDraw false hands the whole cell to the handler, so no frame is drawn either.
        cal->OnDrawCnDateCell = [](QObject*, int, QPainter*, QRect, bool, QString&, bool& defaultDraw) {
            defaultDraw = false;
        };
        QImage cell = GrabCell(col, row);
        QVERIFY((cell.pixel(0, 13) & 0xFFFFFF) != 0x009346u); // no frame either
        // Cleared before the next handlers are set, so only the text-clearing pair applies.
        cal->OnDrawCnDateCell = {};
        // A handler that empties the texts leaves only the gradient and frame.
        cal->OnDrawDateCell = [](QObject*, int, QPainter*, QRect, bool, QString& text, bool&) { text.clear(); };
        cal->OnDrawCnDateCell = [](QObject*, int, QPainter*, QRect, bool, QString& text, bool&) { text.clear(); };
        cell = GrabCell(col, row);
        // The same cell rebuilt by hand: a 256-band gradient between the selected colours and a
        // one-pixel frame on its outer edge.
        QImage plain(cell.size(), QImage::Format_RGB32);
        {
            QPainter p(&plain);
            calendar::FillGradient(p, plain.rect(), 256, calendar::GradientDirection::TopToBottom,
                                   cal->ColorSelectedStart(), cal->ColorSelectedEnd());
            p.setPen(cal->ColorSelectedFrame());
            p.drawRect(0, 0, plain.width() - 1, plain.height() - 1);
        }
        // Equal pixel for pixel: with both texts empty, nothing else may be painted in the cell.
        QCOMPARE(cell, plain);
    }

    void plainWhiteWithoutBackNumbers()
    {
        Make();
        cal->SetShowBackYearMonth(false);
        cal->SetShowFrame(false);
        // Row 1, column 1 of January 2013 is empty; so is week column 0.
        for (const QPoint cellPos : {QPoint(1, 1), QPoint(0, 3), QPoint(8, 3)}) {
            // January 2013's cell (1, 1) is slot 1, before the Tuesday start; column 0 is the
            // hidden week column and column 8 the filler.
            const QImage cell = GrabCell(cellPos.x(), cellPos.y());
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    QCOMPARE(cell.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
        }
        cal->SetShowBackYearMonth(true);
        // y = 30 lies above the grid, which starts at 40 with the title shown; every third pixel
        // is sampled.
        const QImage back = cal->BackBitmap();
        // The large numbers lie inside the grid only: nothing of them above it.
        for (int x = 0; x < back.width(); x += 3)
            QCOMPARE(back.pixel(x, 30) & 0xFFFFFF, 0xFFFFFFu);
    }

    void weekNumberColumn()
    {
        Make();
        cal->SetShowBackYearMonth(false);
        cal->SetShowFrame(false);
        // February 2015 is 28 days from a Sunday, leaving row 6 without a week number and so
        // without its line.
        cal->SetDateTime(Day(2015, 2, 10)); // five week rows, row 6 without a number
        cal->SetShowWeekNum(true);
        const QRgb line = cal->ColorTitleWeekLine().rgb() & 0xFFFFFF;
        QImage cell = GrabCell(0, 2);
        QCOMPARE(cell.width(), 18);
        // The week column's separating line is its last pixel column, x = 17 of 18.
        QCOMPARE(cell.pixel(17, 0) & 0xFFFFFF, line);
        cell = GrabCell(0, 6);
        for (int y = 0; y < cell.height(); ++y)
            QCOMPARE(cell.pixel(17, y) & 0xFFFFFF, 0xFFFFFFu);
        cal->SetShowWeekNumLine(false);
        cell = GrabCell(0, 2);
        QCOMPARE(cell.pixel(17, 0) & 0xFFFFFF, 0xFFFFFFu);
    }

    void backgroundPicture()
    {
        Make();
        cal->SetShowBackYearMonth(false);
        cal->SetShowFrame(false);
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(qRgb(0xFF, 0, 0));         // its corner: the key colour
        picture.setPixel(60, 30, qRgb(0, 0, 0)); // one dark pixel
        // 150 acts as 50, as in blendBitmap.
        cal->SetAlphaBlend(150);
        cal->SetBackGround(picture);
        // The placed picture takes the control's size; unstretched, the 100 x 50 picture lies at
        // the origin, so its (60, 30) is the control's (60, 30).
        QCOMPARE(cal->PictureBitmap().size(), cal->size());
        QImage back = cal->BackBitmap();
        QCOMPARE(back.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu); // red is the key: not blended
        QCOMPARE(back.pixel(60, 30) & 0xFFFFFF, 0x7F7F7Fu); // black at 50 over white
        cal->SetAlphaBlend(100);
        // 100 acts as 0, and the picture vanishes.
        QCOMPARE(cal->BackBitmap().pixel(60, 30) & 0xFFFFFF, 0xFFFFFFu);
        // A null image removes the picture.
        cal->SetBackGround(QImage());
        QVERIFY(cal->PictureBitmap().isNull());
    }

    void pictureFitsWhenStretched()
    {
        Make();
        cal->SetShowBackYearMonth(false);
        cal->SetShowFrame(false);
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 0x80));
        cal->SetStretch(true);
        cal->SetCenter(true);
        cal->SetBackGround(picture);
        const QImage& placed = cal->PictureBitmap();
        // As fitPictureRect gives, 400 x 200 centred in 313 x 253 covers rows 48 to 203, so rows
        // 47 and 204 stay white.
        QCOMPARE(placed.pixel(150, 47) & 0xFFFFFF, 0xFFFFFFu);
        QCOMPARE(placed.pixel(150, 48) & 0xFFFFFF, 0x000080u);
        QCOMPARE(placed.pixel(150, 203) & 0xFFFFFF, 0x000080u);
        QCOMPARE(placed.pixel(150, 204) & 0xFFFFFF, 0xFFFFFFu);
    }
};

int main(int argc, char** argv)
{
    // A QApplication, since the tests create widgets; qExec then runs every private slot of test
    // with the command-line options.
    QApplication app(argc, argv);
    TestCalendar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendar.moc"
