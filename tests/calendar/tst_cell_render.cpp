// Every day cell drawn whole: the day number and the lunar text of every month of
// 2024 to 2026 lie inside their cell with free rows around them, and the small
// marks (休/班 at the top right, the dot of a marked day at the bottom left) lie
// beside them without touching them, at the main window's calendar size, at the
// control's default size and at the size of the month pictures, at device pixel
// ratio 1 and 2. The offscreen platform runs with two screens
// (two_screens.json), the first at ratio 1, the second at ratio 2.

#include "calendar/cell_text.h"
#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

using calendar::TChnCalendar;
using calendar::InkRows;

namespace {

double Day(int y, int m, int d)
{
    double v = 0;
    lunar::EncodeDate(y, m, d, v);
    return v;
}

// Rows of rect (device pixels of img) that hold anything but white, counted
// from rect's top.
InkRows InkRowsOf(const QImage& img, const QRect& rect)
{
    InkRows ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        bool any = false;
        for (int x = rect.left(); x <= rect.right() && !any; ++x)
            any = (img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        if (!any)
            continue;
        if (ink.IsEmpty())
            ink.Top = y - rect.top();
        ink.Bottom = y - rect.top();
    }
    return ink;
}

bool IsInk(QRgb px)
{
    return (px & 0xFFFFFFu) != 0xFFFFFFu;
}

// The kinds of mark a pixel of a marks-only picture belongs to, by how far it
// lies from white in each component: the red 休 mostly in green and blue, the
// blue dot mostly in red, the grey 班 alike in all three. Faint edge pixels say
// too little and count as None.
enum class MarkInk { None, Rest, Work, Dot };

MarkInk MarkInkOf(QRgb px)
{
    const int r = 255 - qRed(px), b = 255 - qBlue(px);
    if (std::max({r, 255 - qGreen(px), b}) < 48)
        return MarkInk::None;
    if (r > 2 * b)
        return MarkInk::Dot;
    if (b > 2 * r)
        return MarkInk::Rest;
    return MarkInk::Work;
}

enum class Setup { MainWindow, Default, MonthPicture };

struct Config {
    QSize Size;
    bool ShowTitle = true;
};

Config ConfigOf(Setup s)
{
    switch (s) {
    case Setup::MainWindow: return {QSize(427, 250), true};
    case Setup::Default: return {QSize(313, 253), true};
    case Setup::MonthPicture: return {QSize(350, 300), false};
    }
    return {};
}

} // namespace

class TestCellRender : public QObject {
    Q_OBJECT

    QScreen* Screen(qreal ratio) const
    {
        for (QScreen* s : QGuiApplication::screens())
            if (s->devicePixelRatio() == ratio)
                return s;
        return nullptr;
    }

    // The calendar set up as where it is used, on plain white (no large numbers,
    // no frame) and without a visible selection, so that every pixel that is
    // not white is text.
    std::unique_ptr<TChnCalendar> Make(Setup setup, qreal ratio)
    {
        QScreen* screen = Screen(ratio);
        if (!screen)
            return {};
        const Config c = ConfigOf(setup);
        auto cal = std::make_unique<TChnCalendar>();
        cal->setScreen(screen);
        cal->move(screen->geometry().topLeft() + QPoint(10, 10));
        cal->resize(c.Size);
        cal->show();
        if (!QTest::qWaitForWindowExposed(cal.get()))
            return {};
        if (setup != Setup::Default) { // the main window's and the month pictures' fonts
            cal->SetFontDate(platform::MakePixelFont("黑体", 12, true));
            cal->SetFontCnDate(platform::MakePixelFont("宋体", 12));
        }
        if (setup == Setup::MonthPicture)
            cal->SetTextAntialiasing(false);
        cal->SetShowTitle(c.ShowTitle);
        cal->SetShowFrame(false);
        cal->SetShowBackYearMonth(false);
        cal->SetHideSelection(true);
        cal->Grid()->clearFocus();
        return cal;
    }

    enum class Part { DayNumbers, LunarTexts, MarksOnly, Everything };

    // The control drawn with only some of the parts of its day cells: the
    // marks are left out unless the control was told to show them.
    static QImage Render(TChnCalendar& cal, Part part)
    {
        const auto skip = [](QObject*, int, QPainter*, QRect, bool, QString&, bool& defaultDraw) {
            defaultDraw = false;
        };
        const bool days = part == Part::DayNumbers || part == Part::Everything;
        const bool lunar = part == Part::LunarTexts || part == Part::Everything;
        cal.OnDrawDateCell = days ? calendar::TDrawDateCellEvent{} : skip;
        cal.OnDrawCnDateCell = lunar ? calendar::TDrawDateCellEvent{} : skip;
        return cal.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static QRect DeviceCell(const TChnCalendar& cal, int slot, int ratio)
    {
        const calendar::DrawGrid* grid = cal.Grid();
        const QRect logical = grid->CellRect((slot - 1) % 7 + 1, (slot - 1) / 7 + 1).translated(grid->pos());
        return {logical.topLeft() * ratio, logical.size() * ratio};
    }

    static QSet<int> EveryDay()
    {
        QSet<int> days;
        for (int d = 1; d <= 31; ++d)
            days.insert(d);
        return days;
    }

private slots:
    void initTestCase()
    {
        platform::InstallFontSubstitutions();
        QVERIFY2(Screen(1) && Screen(2), "the offscreen platform needs two_screens.json");
    }

    void everyCellWhole_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("main window 427x250") << Setup::MainWindow << qreal(1);
        QTest::newRow("default 313x253") << Setup::Default << qreal(1);
        QTest::newRow("month picture 350x300") << Setup::MonthPicture << qreal(1);
        QTest::newRow("main window 427x250 at ratio 2") << Setup::MainWindow << qreal(2);
        QTest::newRow("default 313x253 at ratio 2") << Setup::Default << qreal(2);
        QTest::newRow("month picture 350x300 at ratio 2") << Setup::MonthPicture << qreal(2);
    }
    void everyCellWhole()
    {
        QFETCH(Setup, setup);
        QFETCH(qreal, ratio);
        auto cal = Make(setup, ratio);
        QVERIFY(cal);
        QCOMPARE(cal->devicePixelRatioF(), ratio);
        const int rowRatio = int(ratio);
        for (int year = 2024; year <= 2026; ++year) {
            for (int month = 1; month <= 12; ++month) {
                cal->SetShowOffDays(false);
                cal->SetDateTime(Day(year, month, 1));
                const QImage days = Render(*cal, Part::DayNumbers);
                const QImage lunar = Render(*cal, Part::LunarTexts);
                // Then with 休/班 and every day marked.
                cal->SetShowOffDays(true);
                cal->SetMarkedDays(EveryDay());
                const QImage marks = Render(*cal, Part::MarksOnly);
                const QImage all = Render(*cal, Part::Everything);
                QCOMPARE(days.size(), cal->size() * rowRatio);
                for (int slot = 1; slot <= 37; ++slot) {
                    const calendar::TcnDateInf& s = cal->DaySlot(slot);
                    if (!s.Valid)
                        continue;
                    const QRect cell = DeviceCell(*cal, slot, rowRatio);
                    const InkRows day = InkRowsOf(days, cell);
                    const InkRows cn = InkRowsOf(lunar, cell);
                    const QByteArray where = QStringLiteral("%1-%2-%3 %4 (cell of %5 rows): day rows %6..%7, lunar rows %8..%9")
                                                 .arg(year).arg(month).arg(s.Day).arg(s.CnText).arg(cell.height())
                                                 .arg(day.Top).arg(day.Bottom).arg(cn.Top).arg(cn.Bottom).toUtf8();
                    QVERIFY2(!day.IsEmpty() && !cn.IsEmpty(), where.constData());
                    // No ink on the cell's first or last row, and a free row between the texts.
                    QVERIFY2(day.Top >= 1 && cn.Bottom <= cell.height() - 2, where.constData());
                    QVERIFY2(day.Bottom + 1 < cn.Top, where.constData());
                    CheckMarks(days, lunar, marks, all, cell, s, where);
                }
            }
        }
    }

    // The marks of one cell: there (a 休 or 班 exactly on the days that have
    // one, a dot on every marked day), inside the cell off its edges, never on
    // or next to a pixel of the texts, and leaving the texts as they were.
    static void CheckMarks(const QImage& days, const QImage& lunar, const QImage& marks, const QImage& all,
                           const QRect& cell, const calendar::TcnDateInf& s, const QByteArray& where)
    {
        bool rest = false, work = false, dot = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const bool text = IsInk(days.pixel(x, y)) || IsInk(lunar.pixel(x, y));
                if (IsInk(days.pixel(x, y)))
                    QVERIFY2(all.pixel(x, y) == days.pixel(x, y), where.constData());
                else if (IsInk(lunar.pixel(x, y)))
                    QVERIFY2(all.pixel(x, y) == lunar.pixel(x, y), where.constData());
                if (!IsInk(marks.pixel(x, y)))
                    continue;
                const MarkInk kind = MarkInkOf(marks.pixel(x, y));
                rest = rest || kind == MarkInk::Rest;
                work = work || kind == MarkInk::Work;
                dot = dot || kind == MarkInk::Dot;
                const QByteArray at = where + QByteArray(" mark pixel at ") + QByteArray::number(x - cell.left()) +
                                      "," + QByteArray::number(y - cell.top());
                QVERIFY2(!text, at.constData());
                QVERIFY2(x > cell.left() && x < cell.right() && y > cell.top() && y < cell.bottom(), at.constData());
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        QVERIFY2(!IsInk(days.pixel(x + dx, y + dy)) && !IsInk(lunar.pixel(x + dx, y + dy)),
                                 at.constData());
            }
        }
        QVERIFY2(dot, where.constData());
        QVERIFY2(rest == (s.OffDay == lunar::OffDay::Rest), where.constData());
        QVERIFY2(work == (s.OffDay == lunar::OffDay::Work), where.constData());
    }

    // The flag of a day that wants a look (a sync conflict): in the cell's
    // bottom-right quarter, off its edges, never on or next to the texts,
    // beside the note's dot and 休/班, at both ratios.
    void flagSitsBottomRightOffTheTexts_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void flagSitsBottomRightOffTheTexts()
    {
        QFETCH(qreal, ratio);
        auto cal = Make(Setup::MainWindow, ratio);
        QVERIFY(cal);
        const int rowRatio = int(ratio);
        cal->SetDateTime(Day(2024, 2, 1));
        cal->SetShowOffDays(true);
        cal->SetMarkedDays(EveryDay());
        const QImage days = Render(*cal, Part::DayNumbers);
        const QImage lunar = Render(*cal, Part::LunarTexts);
        const QImage before = Render(*cal, Part::MarksOnly);
        cal->SetFlaggedDays({10, 11});
        QCOMPARE(cal->FlaggedDays(), (QSet<int>{10, 11}));
        const QImage after = Render(*cal, Part::MarksOnly);
        for (int slot = 1; slot <= 37; ++slot) {
            const calendar::TcnDateInf& s = cal->DaySlot(slot);
            if (!s.Valid)
                continue;
            const QRect cell = DeviceCell(*cal, slot, rowRatio);
            int flagPixels = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    if (after.pixel(x, y) == before.pixel(x, y))
                        continue;
                    ++flagPixels;
                    const QByteArray at = QByteArray::number(s.Day) + " at " + QByteArray::number(x - cell.left()) + ","
                                          + QByteArray::number(y - cell.top());
                    QVERIFY2(x > cell.center().x() && y > cell.center().y() && x < cell.right() && y < cell.bottom(),
                             at.constData());
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            QVERIFY2(!IsInk(days.pixel(x + dx, y + dy)) && !IsInk(lunar.pixel(x + dx, y + dy)),
                                     at.constData());
                }
            QCOMPARE(flagPixels > 0, s.Day == 10 || s.Day == 11);
        }
        // Another month: they were February's.
        cal->SetDateTime(Day(2024, 3, 1));
        QVERIFY(cal->FlaggedDays().isEmpty());
    }

    // 休 and 班 on the days of the 2024 Spring Festival notice, in the main
    // window's calendar: drawn while ShowOffDays is on, nowhere while it is off
    // (its default), and a day of the user's file drawn like a built-in one.
    void offDayMarksOnKnownDays()
    {
        auto cal = Make(Setup::MainWindow, 1);
        QVERIFY(cal);
        QVERIFY(!cal->ShowOffDays());
        cal->SetDateTime(Day(2024, 2, 20));
        const auto marksOf = [&](int day) {
            // Slots of February 2024: the 1st is a Thursday, in slot 5.
            const QImage img = Render(*cal, Part::MarksOnly);
            const QRect cell = DeviceCell(*cal, day + 4, 1);
            QSet<MarkInk> kinds;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (const MarkInk k = MarkInkOf(img.pixel(x, y)); k != MarkInk::None)
                        kinds.insert(k);
            return kinds;
        };
        const QSet<MarkInk> none;
        QCOMPARE(marksOf(4), none);
        QCOMPARE(marksOf(10), none);

        cal->SetShowOffDays(true);
        QCOMPARE(cal->DaySlot(4 + 4).OffDay, lunar::OffDay::Work);
        QCOMPARE(marksOf(4), QSet<MarkInk>{MarkInk::Work});  // 班: a Sunday worked
        QCOMPARE(marksOf(10), QSet<MarkInk>{MarkInk::Rest}); // 休: 春节
        QCOMPARE(marksOf(17), QSet<MarkInk>{MarkInk::Rest}); // the break's last day
        QCOMPARE(marksOf(18), QSet<MarkInk>{MarkInk::Work}); // 班: a Sunday worked
        QCOMPARE(marksOf(20), none);

        lunar::OffDays user;
        QVERIFY(user.AddUserText("2024-02-20 休\n2024-02-10 班\n").empty());
        cal->SetOffDays(user);
        QCOMPARE(marksOf(20), QSet<MarkInk>{MarkInk::Rest});
        QCOMPARE(marksOf(10), QSet<MarkInk>{MarkInk::Work});
        QCOMPARE(marksOf(4), QSet<MarkInk>{MarkInk::Work});

        cal->SetShowOffDays(false);
        QCOMPARE(marksOf(20), none);
        QCOMPARE(marksOf(4), none);
    }

    // The grey date line under the grid: whole inside the 250 pixels of the main
    // window's calendar, though the CJK font's line is taller than it was made for.
    void dateLineWhole_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << qreal(1);
        QTest::newRow("ratio 2") << qreal(2);
    }
    void dateLineWhole()
    {
        QFETCH(qreal, ratio);
        auto cal = Make(Setup::MainWindow, ratio);
        QVERIFY(cal);
        cal->SetDateTime(Day(2024, 2, 10));
        const QWidget* line = cal->findChild<QWidget*>(QStringLiteral("FDateLineLabel"));
        QVERIFY(line->y() > cal->Grid()->geometry().bottom());
        const QImage img = cal->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int r = int(ratio);
        const InkRows ink = InkRowsOf(img, QRect(0, (cal->Grid()->geometry().bottom() + 1) * r, img.width(),
                                                img.height() - (cal->Grid()->geometry().bottom() + 1) * r));
        QVERIFY(!ink.IsEmpty());
        const int rowsBelowGrid = img.height() - (cal->Grid()->geometry().bottom() + 1) * r;
        QVERIFY2(ink.Bottom < rowsBelowGrid - 1, QByteArray::number(ink.Bottom) + " of " + QByteArray::number(rowsBelowGrid));
    }

    void ratio2IsDrawnNotDoubled()
    {
        auto one = Make(Setup::MainWindow, 1);
        auto two = Make(Setup::MainWindow, 2);
        QVERIFY(one && two);
        one->SetShowBackYearMonth(true);
        two->SetShowBackYearMonth(true);
        one->SetDateTime(Day(2024, 2, 10));
        two->SetDateTime(Day(2024, 2, 10));
        const QImage small = one->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage large = two->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(large.size(), small.size() * 2);
        const QImage doubled = small.scaled(large.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(doubled != large);
        // A 1x picture blown up is made of 2 x 2 blocks of one colour; drawn at
        // ratio 2 the edges of the letters fall inside such blocks.
        const QRect gridArea(two->Grid()->geometry().topLeft() * 2, two->Grid()->size() * 2);
        int mixedBlocks = 0;
        for (int y = gridArea.top(); y + 1 <= gridArea.bottom(); y += 2)
            for (int x = gridArea.left(); x + 1 <= gridArea.right(); x += 2) {
                const QRgb c = large.pixel(x, y);
                mixedBlocks += large.pixel(x + 1, y) != c || large.pixel(x, y + 1) != c || large.pixel(x + 1, y + 1) != c;
            }
        QVERIFY2(mixedBlocks > 1000, QByteArray::number(mixedBlocks).constData());
    }

    // A cell too low for the texts at their size steps the lunar font down
    // until both fit, rather than cutting them.
    void lowCellShrinksTheLunarFont()
    {
        const QFont dayFont = platform::MakePixelFont("黑体", 12, true);
        const QFont cnFont = platform::MakePixelFont("宋体", 12);
        const calendar::DayCellTexts roomy = calendar::PlaceDayCellTexts(26, 1, dayFont, QStringLiteral("28"), cnFont, QStringLiteral("元宵节"));
        QCOMPARE(QFontInfo(roomy.CnFont).pixelSize(), 12);
        const calendar::DayCellTexts low = calendar::PlaceDayCellTexts(23, 1, dayFont, QStringLiteral("28"), cnFont, QStringLiteral("元宵节"));
        QVERIFY(QFontInfo(low.CnFont).pixelSize() < 12);
        QVERIFY(low.DayInk.Top >= 1);
        QVERIFY(low.DayInk.Bottom + 1 < low.CnInk.Top);
        QVERIFY(low.CnInk.Bottom <= 23 - 2);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestCellRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cell_render.moc"
