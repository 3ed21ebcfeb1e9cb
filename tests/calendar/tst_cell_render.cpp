// Every day cell drawn whole: the day number and the lunar text of every month of
// 2024 to 2026 lie inside their cell with free rows around them, at the main
// window's calendar size, at the control's default size and at the size of the
// month pictures, at device pixel ratio 1 and 2. The offscreen platform runs with
// two screens (two_screens.json), the first at ratio 1, the second at ratio 2.

#include "calendar/cell_text.h"
#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QTest>

#include <memory>

using calendar::TChnCalendar;
using calendar::TInkRows;

namespace {

double Day(int y, int m, int d)
{
    double v = 0;
    lunar::EncodeDate(y, m, d, v);
    return v;
}

// Rows of rect (device pixels of img) that hold anything but white, counted
// from rect's top.
TInkRows InkRows(const QImage& img, const QRect& rect)
{
    TInkRows ink;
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

    // The control drawn with only the day numbers or only the lunar texts.
    static QImage Render(TChnCalendar& cal, bool dayNumbers)
    {
        const auto skip = [](QObject*, int, QPainter*, QRect, bool, QString&, bool& defaultDraw) {
            defaultDraw = false;
        };
        cal.OnDrawDateCell = dayNumbers ? calendar::TDrawDateCellEvent{} : skip;
        cal.OnDrawCnDateCell = dayNumbers ? skip : calendar::TDrawDateCellEvent{};
        return cal.grab().toImage().convertToFormat(QImage::Format_RGB32);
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
    }
    void everyCellWhole()
    {
        QFETCH(Setup, setup);
        QFETCH(qreal, ratio);
        auto cal = Make(setup, ratio);
        QVERIFY(cal);
        QCOMPARE(cal->devicePixelRatioF(), ratio);
        const calendar::TDrawGrid* grid = cal->Grid();
        const int rowRatio = int(ratio);
        for (int year = 2024; year <= 2026; ++year) {
            for (int month = 1; month <= 12; ++month) {
                cal->SetDateTime(Day(year, month, 1));
                const QImage days = Render(*cal, true);
                const QImage lunar = Render(*cal, false);
                QCOMPARE(days.size(), cal->size() * rowRatio);
                for (int slot = 1; slot <= 37; ++slot) {
                    const calendar::TcnDateInf& s = cal->DaySlot(slot);
                    if (!s.Valid)
                        continue;
                    const QRect logical = grid->CellRect((slot - 1) % 7 + 1, (slot - 1) / 7 + 1).translated(grid->pos());
                    const QRect cell(logical.topLeft() * rowRatio, logical.size() * rowRatio);
                    const TInkRows day = InkRows(days, cell);
                    const TInkRows cn = InkRows(lunar, cell);
                    const QByteArray where = QStringLiteral("%1-%2-%3 %4 (cell of %5 rows): day rows %6..%7, lunar rows %8..%9")
                                                 .arg(year).arg(month).arg(s.Day).arg(s.CnText).arg(cell.height())
                                                 .arg(day.Top).arg(day.Bottom).arg(cn.Top).arg(cn.Bottom).toUtf8();
                    QVERIFY2(!day.IsEmpty() && !cn.IsEmpty(), where.constData());
                    // No ink on the cell's first or last row, and a free row between the texts.
                    QVERIFY2(day.Top >= 1 && cn.Bottom <= cell.height() - 2, where.constData());
                    QVERIFY2(day.Bottom + 1 < cn.Top, where.constData());
                }
            }
        }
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
        const TInkRows ink = InkRows(img, QRect(0, (cal->Grid()->geometry().bottom() + 1) * r, img.width(),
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
        const calendar::TDayCellTexts roomy = calendar::PlaceDayCellTexts(26, 1, dayFont, QStringLiteral("28"), cnFont, QStringLiteral("元宵节"));
        QCOMPARE(QFontInfo(roomy.CnFont).pixelSize(), 12);
        const calendar::TDayCellTexts low = calendar::PlaceDayCellTexts(23, 1, dayFont, QStringLiteral("28"), cnFont, QStringLiteral("元宵节"));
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
