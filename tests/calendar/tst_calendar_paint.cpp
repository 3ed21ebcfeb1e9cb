// Tests of the layout and painting of TChnCalendar and of its painting helpers:
// the grid's geometry, picture fitting and blending, the selection gradient,
// the title strip's places and the pixels of the cells, offscreen.

#include "calendar_fixture.h"

#include "calendar/cal_geometry.h"
#include "calendar/cal_paint.h"
#include "calendar/title_parts.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>

using calendar::UpDown;

// Uses the same fixture as the navigation tests. Pixel checks read cells grabbed through GrabCell
// and compare only the RGB bits (& 0xFFFFFF).
class TestCalendarPaint : public QObject, public CalendarFixture {
    Q_OBJECT

private slots:
    void initTestCase() { Start(); }
    void init() { Reset(); }
    void cleanup() { Reset(); }

    // ---- geometry --------------------------------------------------------

    void layout_data()
    {
        // The expected sizes fit one rule: each of columns 1 to 7 is (grid width − column 0) / 7 −
        // 1 and each of rows 1 to 5 is (grid height − 18) / 6 − 1. The filler column 8 and row 6
        // take what is left.
        QTest::addColumn<QSize>("control");
        QTest::addColumn<bool>("showTitle");
        QTest::addColumn<QRect>("gridRect");
        QTest::addColumn<int>("row1");
        QTest::addColumn<int>("row6");
        QTest::addColumn<int>("col1");
        QTest::addColumn<int>("col8");
        // Width: (298 − 6) / 7 − 1 = 40, and 6 + 7 × 40 + 12 = 298. Height: (186 − 18) / 6 − 1 =
        // 27, and 18 + 5 × 27 + 33 = 186.
        QTest::newRow("default 313x253 titled") << QSize(313, 253) << true << QRect(8, 40, 298, 186) << 27 << 33 << 40 << 12;
        QTest::newRow("resized 419x250 titled") << QSize(419, 250) << true << QRect(8, 40, 404, 183) << 26 << 35 << 55 << 13;
        // Without the title the grid starts at (2,2) instead of (8,40): (309 − 6) / 7 − 1 = 42,
        // and the filler gets 309 − 300 = 9.
        QTest::newRow("313x253 untitled") << QSize(313, 253) << false << QRect(2, 2, 309, 249) << 37 << 46 << 42 << 9;
    }
    void layout()
    {
        QFETCH(QSize, control);
        QFETCH(bool, showTitle);
        Make();
        cal->resize(control);
        cal->SetShowTitle(showTitle);
        QFETCH(QRect, gridRect);
        QFETCH(int, row1);
        QCOMPARE(grid->geometry(), gridRect);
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
        QCOMPARE(cal->BackBitmap().size(), control);
        QCOMPARE(cal->findChild<UpDown*>("FYearUpDown")->isVisible(), showTitle);
        QCOMPARE(grid->PopupMenu(), showTitle ? nullptr : cal->findChild<QMenu*>("FYearMenu"));
    }

    // At 10 × 10 the computed widths and heights would go below zero unless they are kept at 0 or
    // more. Grabbing then paints with the clamped sizes.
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

    // Showing week numbers widens column 0 to 18 without sharing out the other columns again. Only
    // a resize does that: (404 − 18) / 7 − 1 = 54.
    void showWeekNumChangesOnlyColumn0()
    {
        Make();
        cal->SetShowWeekNum(true);
        QCOMPARE(grid->ColWidth(0), 18);
        QCOMPARE(grid->ColWidth(1), 40);
        cal->SetShowWeekNum(false);
        QCOMPARE(grid->ColWidth(0), 6);
        cal->SetShowWeekNum(true);
        cal->resize(419, 250); // the next layout pass shares out the rest again
        QCOMPARE(grid->ColWidth(0), 18);
        QCOMPARE(grid->ColWidth(1), (404 - 18) / 7 - 1);
    }

    // The picture is scaled, up or down, to the largest size that keeps its aspect ratio, and is
    // either centred or placed at the top-left.
    void fitPictureRect_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("centre");
        QTest::addColumn<QRect>("expected");
        // 313 / 400 × 200 = 156.5, cut to 156. Centred: (253 − 156) / 2 = 48.
        QTest::newRow("landscape centred") << QSize(400, 200) << QSize(313, 253) << true << QRect(0, 48, 313, 156);
        QTest::newRow("landscape top-left") << QSize(400, 200) << QSize(313, 253) << false << QRect(0, 0, 313, 156);
        // Scaling by width would give a height of about 281, which is above 253. Height therefore
        // limits: 253 × 1000 / 900 ≈ 281.1, cut to 281.
        QTest::newRow("landscape limited by height") << QSize(1000, 900) << QSize(313, 253) << false << QRect(0, 0, 281, 253);
        // 253 / 400 × 200 = 126.5, cut to 126. Centred: (313 − 126) / 2 = 93.
        QTest::newRow("portrait centred") << QSize(200, 400) << QSize(313, 253) << true << QRect(93, 0, 126, 253);
        QTest::newRow("portrait limited by width") << QSize(300, 310) << QSize(100, 253) << false << QRect(0, 0, 100, 103);
        // A square is scaled up to 253, and centred at (313 − 253) / 2 = 30.
        QTest::newRow("square") << QSize(50, 50) << QSize(313, 253) << true << QRect(30, 0, 253, 253);
        // A zero height gives an empty QRect rather than dividing by zero.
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
        // The weight is used modulo 100, as the cases show: 100 acts as 0 and 150 as 50. The
        // result is dest × (100 − w) / 100 + src × w / 100.
        QTest::addColumn<uint>("weight");
        QTest::addColumn<QRgb>("expected"); // dest #204060 under src #A0C0E0
        QTest::newRow("50") << 50u << qRgb(0x60, 0x80, 0xA0);
        // At weight 0 (or 100) the destination is left as it was.
        QTest::newRow("100 acts as 0") << 100u << qRgb(0x20, 0x40, 0x60);
        QTest::newRow("150 acts as 50") << 150u << qRgb(0x60, 0x80, 0xA0);
        // Red: 0x20 + (0xA0 − 0x20) × 99 / 100 = 32 + 126.72, giving 158 = 0x9E. Green and blue
        // come out the same way.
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
        calendar::BlendBitmap(dest, src, {0, 0}, QRgb(0xFFFFFF), weight);
        QCOMPARE(dest.pixel(2, 2) & 0xFFFFFF, expected & 0xFFFFFF);
    }

    // A white key is used in blendBitmap, so there the source's colours are never excluded. Here
    // no key is given (nullopt), and the source's own top-left pixel becomes the key.
    void blendBitmapKeyColour()
    {
        // The top-left pixel is pure red: every pure red pixel stays out.
        QImage dest(3, 3, QImage::Format_RGB32);
        dest.fill(qRgb(0, 0, 0xFF));
        QImage src(3, 3, QImage::Format_ARGB32);
        src.fill(qRgb(0xFF, 0, 0));
        src.setPixel(1, 1, qRgb(0, 0xFF, 0));
        // The green centre at 50 over blue gives 0xFF / 2 = 0x7F in both green and blue.
        calendar::BlendBitmap(dest, src, {0, 0}, std::nullopt, 50);
        QCOMPARE(dest.format(), QImage::Format_RGB32);
        QCOMPARE(dest.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
        QCOMPARE(dest.pixel(2, 1) & 0xFFFFFF, 0x0000FFu);
        QCOMPARE(dest.pixel(1, 1) & 0xFFFFFF, 0x007F7Fu);
        // Shifted by the origin, pixels outside dest are skipped.
        calendar::BlendBitmap(dest, src, {2, 2}, QRgb(0x123456), 100 + 99);
        // Weight 199 acts as 99. Source pixel (0,0), red, lands on dest (2,2), blue: red 255 × 99
        // / 100 = 252 (0xFC), blue 255 × 1 / 100 = 2. The key 0x123456 matches no pixel, so red is
        // blended here.
        QCOMPARE(dest.pixel(2, 2) & 0xFFFFFF, 0xFC0002u);
    }

    // BlendBitmapOverWhite is handed the blend of src over plain white (overWhite) as well as
    // dest. It must give exactly the pixels of a full BlendBitmap for every weight tried.
    void blendOverWhiteMatchesTheBlend()
    {
        // A mostly white base with coloured strokes, a picture with key-coloured
        // (top-left) pixels here and there: the shortcut gives the same pixels.
        QImage dest(64, 32, QImage::Format_RGB32);
        dest.fill(Qt::white);
        QImage src(64, 32, QImage::Format_RGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                src.setPixel(x, y, qRgb(x * 4, y * 8, (x * y) % 256));
                if ((x + y) % 5 == 0)
                    dest.setPixel(x, y, qRgb(0xFF, 0xE8, 0xDD));
                if ((x * 3 + y) % 7 == 0)
                    src.setPixel(x, y, src.pixel(0, 0));
            }
        // 150 covers the modulo-100 weight, and 99 the strongest picture.
        for (const unsigned weight : {50u, 99u, 150u}) {
            QImage expected = dest;
            calendar::BlendBitmap(expected, src, {0, 0}, std::nullopt, weight);
            QImage overWhite(src.size(), QImage::Format_RGB32);
            overWhite.fill(Qt::white);
            calendar::BlendBitmap(overWhite, src, {0, 0}, std::nullopt, weight);
            QImage fast = dest;
            calendar::BlendBitmapOverWhite(fast, src, overWhite, std::nullopt, weight);
            QCOMPARE(fast, expected);
        }
    }

    // The gradient runs from 0xAE to 0xD5 in green and from 0x53 to 0x65 in blue.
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
        // At 256 rows the first row is the start colour and the last one the end colour. At 27
        // rows the ends come out as 0xAF and 0xD4, so neither end colour itself appears.
        QTest::newRow("256 px, first band one step on") << 256 << 0 << qRgb(0x00, 0xAE, 0x53);
        QTest::newRow("256 px, last band the end colour") << 256 << 255 << qRgb(0x00, 0xD5, 0x65);
    }
    void fillGradient()
    {
        QFETCH(int, height);
        QFETCH(int, y);
        QFETCH(QRgb, expected);
        QImage img(3, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        calendar::FillGradient(p, img.rect(), 256, calendar::GradientDirection::TopToBottom,
                               QColor(0x00, 0xAE, 0x53), QColor(0x00, 0xD5, 0x65));
        p.end();
        QCOMPARE(img.pixel(1, y) & 0xFFFFFF, expected & 0xFFFFFF);
    }

    // With zero bands nothing is drawn, and the white fill stays.
    void fillGradientWithoutBandsDrawsNothing()
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        calendar::FillGradient(p, img.rect(), 0, calendar::GradientDirection::LeftToRight, Qt::black, Qt::black);
        p.end();
        QCOMPARE(img.pixel(2, 2), qRgb(255, 255, 255));
    }

    // The name gets longer once the column is at least 39 pixels wide.
    void headerText_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("showWeekNum");
        QTest::addColumn<QString>("expected");
        // Chinese names whatever the desktop's locale (the suite runs under both).
        QTest::newRow("38 px: short Sunday") << 1 << 38 << false << QStringLiteral("日");
        QTest::newRow("38 px: short Saturday") << 7 << 38 << false << QStringLiteral("六");
        QTest::newRow("39 px: long Sunday") << 1 << 39 << false << QStringLiteral("星期日");
        QTest::newRow("39 px: long Wednesday") << 4 << 39 << false << QStringLiteral("星期三");
        QTest::newRow("39 px: long Monday") << 2 << 39 << false << QStringLiteral("星期一");
        // Column 0 shows "W" only when week numbers are on. The filler never shows text.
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
        // The week starting on Monday shows the same names one column earlier,
        // Sunday last.
        if (col >= 1 && col <= 7)
            QCOMPARE(calendar::HeaderCellText(col == 1 ? 7 : col - 1, width, showWeekNum, true), expected);
        // Days 0 and 8 are outside 1 to 7 and give empty names.
        QCOMPARE(calendar::WeekDayName(0, true), QString());
        QCOMPARE(calendar::WeekDayName(8, false), QString());
    }


    // ---- title strip ------------------------------------------------------

    void titleLabels_data()
    {
        // The expected places are those of the default 313 × 253 control, and the date line stays
        // at y 236 even though the control is 300 pixels high.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("topLeft");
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

    // The right edge stays at 43 for "1" and for "12", so a wider number grows to the left.
    void monthNumberIsRightAligned()
    {
        Make();
        auto* label = cal->findChild<QLabel*>("FMonthLabel");
        QCOMPARE(label->y(), 3);
        QCOMPARE(label->x() + label->width(), 43); // 34 plus one blank at 96 dpi
        cal->SetDateTime(Day(2013, 12, 1));
        QCOMPARE(label->text(), QStringLiteral("12"));
        QCOMPARE(label->x() + label->width(), 43);
        auto* ud = cal->findChild<UpDown*>("FMonthUpDown");
        QCOMPARE(ud->pos(), QPoint(60, 10));
        const int extent = ud->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The up-down is one scroll bar extent wide and one and a half extents high, whatever the
        // style.
        QCOMPARE(ud->size(), QSize(extent, extent * 3 / 2));
        QCOMPARE(cal->findChild<UpDown*>("FYearUpDown")->pos(), QPoint(220, 10));
    }


    // ---- pixels -----------------------------------------------------------

    void selectionGradientAndFrame()
    {
        // January 3rd 2013 is the selected day.
        Make();
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        const QImage cell = GrabCell(col, row);
        QCOMPARE(cell.height(), 27);
        // These pixels equal rows 1 and 25 of the 27-row gradient in fillGradient, so the cell's
        // gradient spans the full cell height.
        QCOMPARE(cell.pixel(1, 1) & 0xFFFFFF, 0x00B054u);
        QCOMPARE(cell.pixel(1, 25) & 0xFFFFFF, 0x00D364u);
        // The frame colour sits on the cell's outer pixels: the left edge at x 0 and the bottom
        // edge at y 26.
        QCOMPARE(cell.pixel(0, 13) & 0xFFFFFF, 0x009346u); // the frame
        QCOMPARE(cell.pixel(20, 26) & 0xFFFFFF, 0x009346u);
    }

    void hideSelectionWithoutFocus()
    {
        Make();
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        bool selectedSeen = false;
        cal->OnDrawDateCell = [&](QObject*, int day, QPainter*, QRect, bool selected, QString&, bool&) {
            if (day == 3)
                selectedSeen = selected;
        };
        // Hiding the selection takes effect only while the grid has no focus.
        grid->clearFocus();
        cal->SetHideSelection(true);
        const QImage cell = GrabCell(col, row);
        // The handler still receives selected = true, while neither the gradient nor the frame is
        // painted.
        QVERIFY(selectedSeen); // the draw event still says selected
        QVERIFY((cell.pixel(1, 1) & 0xFFFFFF) != 0x00B054u);
        QVERIFY((cell.pixel(0, 13) & 0xFFFFFF) != 0x009346u);
    }

    // Weekend numbers are red even though both the date colour and the weekend title colour are
    // set to something else.
    void weekendDayNumbersAreRed()
    {
        Make();
        cal->SetColorDate(QColor(0, 0, 0xFF));
        cal->SetColorTitleWeekEnd(QColor(0, 0xFF, 0));
        cal->SetShowBackYearMonth(false);
        cal->SetDateTime(Day(2013, 1, 16)); // away from the cells looked at
        // The count covers the upper half of the cell only.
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
        QVERIFY(countUpper(7, 2, qRgb(0xFF, 0, 0)) > 0);
        // Tuesday the 8th has no red in it and shows the date colour, blue.
        QCOMPARE(countUpper(3, 2, qRgb(0xFF, 0, 0)), 0);
        QVERIFY(countUpper(3, 2, qRgb(0, 0, 0xFF)) > 0);
    }

    void drawEventsReplaceTextAndFrame()
    {
        Make();
        int col = 0, row = 0;
        CellOfDay(2013, 1, 3, col, row);
        // Clearing defaultDraw in the lunar cell handler also drops the frame, not only the text.
        cal->OnDrawCnDateCell = [](QObject*, int, QPainter*, QRect, bool, QString&, bool& defaultDraw) {
            defaultDraw = false;
        };
        QImage cell = GrabCell(col, row);
        QVERIFY((cell.pixel(0, 13) & 0xFFFFFF) != 0x009346u); // no frame either
        cal->OnDrawCnDateCell = {};
        // A handler that empties the texts leaves only the gradient and frame.
        cal->OnDrawDateCell = [](QObject*, int, QPainter*, QRect, bool, QString& text, bool&) { text.clear(); };
        cal->OnDrawCnDateCell = [](QObject*, int, QPainter*, QRect, bool, QString& text, bool&) { text.clear(); };
        // With both texts emptied, the cell must match, pixel for pixel, a 256-band gradient in
        // the selected colours with a one-pixel frame.
        cell = GrabCell(col, row);
        QImage plain(cell.size(), QImage::Format_RGB32);
        {
            QPainter p(&plain);
            calendar::FillGradient(p, plain.rect(), 256, calendar::GradientDirection::TopToBottom,
                                   cal->ColorSelectedStart(), cal->ColorSelectedEnd());
            p.setPen(cal->ColorSelectedFrame());
            p.drawRect(0, 0, plain.width() - 1, plain.height() - 1);
        }
        QCOMPARE(cell, plain);
    }

    void plainWhiteWithoutBackNumbers()
    {
        Make();
        cal->SetShowBackYearMonth(false);
        cal->SetShowFrame(false);
        // Row 1, column 1 of January 2013 is empty; so is week column 0.
        for (const QPoint cellPos : {QPoint(1, 1), QPoint(0, 3), QPoint(8, 3)}) {
            // Cell (1,1) is the empty cell before Tuesday the 1st, (0,3) is the hidden week column
            // and (8,3) is the filler. Without back numbers and frame they stay white.
            const QImage cell = GrabCell(cellPos.x(), cellPos.y());
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    QCOMPARE(cell.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
        }
        // Row 30 lies above the grid, which starts at y 40 in the default titled layout.
        cal->SetShowBackYearMonth(true);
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
        cal->SetDateTime(Day(2015, 2, 10)); // five week rows, row 6 without a number
        cal->SetShowWeekNum(true);
        const QRgb line = cal->ColorTitleWeekLine().rgb() & 0xFFFFFF;
        // The week line is drawn at x 17, the last pixel of the 18-pixel week column.
        QImage cell = GrabCell(0, 2);
        QCOMPARE(cell.width(), 18);
        QCOMPARE(cell.pixel(17, 0) & 0xFFFFFF, line);
        // Row 6 has no week number, so its column 0 also gets no line.
        cell = GrabCell(0, 6);
        for (int y = 0; y < cell.height(); ++y)
            QCOMPARE(cell.pixel(17, y) & 0xFFFFFF, 0xFFFFFFu);
        // Turning the line off leaves that pixel white.
        cal->SetShowWeekNumLine(false);
        cell = GrabCell(0, 2);
        QCOMPARE(cell.pixel(17, 0) & 0xFFFFFF, 0xFFFFFFu);
    }

    // The picture's top-left pixel is red, so red is the key colour and is left out of the blend.
    void backgroundPicture()
    {
        Make();
        cal->SetShowBackYearMonth(false);
        cal->SetShowFrame(false);
        QImage picture(100, 50, QImage::Format_RGB32);
        picture.fill(qRgb(0xFF, 0, 0));         // its corner: the key colour
        picture.setPixel(60, 30, qRgb(0, 0, 0)); // one dark pixel
        // 150 acts as 50, so black over white gives 0xFF × 50 / 100 = 0x7F in each channel.
        cal->SetAlphaBlend(150);
        cal->SetBackGround(picture);
        QCOMPARE(cal->PictureBitmap().size(), cal->size());
        QImage back = cal->BackBitmap();
        QCOMPARE(back.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu); // red is the key: not blended
        QCOMPARE(back.pixel(60, 30) & 0xFFFFFF, 0x7F7F7Fu); // black at 50 over white
        // At 100, which acts as 0, the picture has no effect and the pixel stays white.
        cal->SetAlphaBlend(100);
        QCOMPARE(cal->BackBitmap().pixel(60, 30) & 0xFFFFFF, 0xFFFFFFu);
        cal->SetBackGround(QImage());
        QVERIFY(cal->PictureBitmap().isNull());
    }

    // Stretched and centred, 400 × 200 in 313 × 253 gives the rectangle (0, 48, 313, 156) from
    // FitPictureRect, so rows 48 to 203 are navy.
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
        // PictureBitmap has the control's size; outside the fitted rectangle it stays white.
        const QImage& placed = cal->PictureBitmap();
        QCOMPARE(placed.pixel(150, 47) & 0xFFFFFF, 0xFFFFFFu);
        QCOMPARE(placed.pixel(150, 48) & 0xFFFFFF, 0x000080u);
        QCOMPARE(placed.pixel(150, 203) & 0xFFFFFF, 0x000080u);
        QCOMPARE(placed.pixel(150, 204) & 0xFFFFFF, 0xFFFFFFu);
    }
};

// Widgets need a QApplication. qExec runs the private slots in declaration order.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestCalendarPaint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendar_paint.moc"
