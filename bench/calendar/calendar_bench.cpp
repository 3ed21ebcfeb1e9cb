// Cost of showing a month in the calendar at the main window's size (427 x 250),
// offscreen: the month fill with its base-image rebuild and grid repaint, and a
// full repaint of the control, each at device pixel ratio 1 and 2 (the argument:
// the offscreen platform gets one screen of each ratio). Goal: a month step
// under 2 ms at both ratios, so that holding an arrow key or an up-down arrow
// never lags on a high-density screen either, also with the main window's 休/班
// marks, the dots of the days with a note and 200 of the user's own dates.

#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

double Day(int y, int m, int d)
{
    double v = 0;
    lunar::EncodeDate(y, m, d, v);
    return v;
}

QImage Picture()
{
    QImage img(400, 260, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 260);
    g.setColorAt(0, QColor(0x4A, 0x90, 0xD9));
    g.setColorAt(1, QColor(0xF0, 0xE6, 0xC8));
    p.fillRect(img.rect(), g);
    return img;
}

QScreen* ScreenOfRatio(qreal ratio)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->devicePixelRatio() == ratio)
            return s;
    return QGuiApplication::primaryScreen();
}

// The calendar as the main window sets it up, shown offscreen on the screen of
// the benchmark's device pixel ratio.
std::unique_ptr<calendar::TChnCalendar> MakeCalendar(const benchmark::State& state)
{
    auto cal = std::make_unique<calendar::TChnCalendar>();
    QScreen* screen = ScreenOfRatio(qreal(state.range(0)));
    cal->setScreen(screen);
    cal->move(screen->geometry().topLeft() + QPoint(10, 10));
    cal->resize(427, 250);
    cal->show();
    // Painting only happens once the window is exposed.
    while (!cal->windowHandle() || !cal->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    cal->SetShowFrame(false);
    cal->SetStretch(true);
    cal->SetTransparent(true);
    cal->SetBackGround(Picture());
    return cal;
}

// One month step: 31 record fills, base image with the picture blend, grid repaint.
void BM_MonthFill(benchmark::State& state)
{
    auto cal = MakeCalendar(state);
    const double dates[2] = {Day(2024, 1, 15), Day(2024, 2, 10)};
    int i = 0;
    for (auto _ : state) {
        cal->SetDateTime(dates[i]);
        i ^= 1;
    }
}
BENCHMARK(BM_MonthFill)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Steps between two months as the main window does: 休/班 shown, the month
// fill, then the dots of the new month set and their cells painted.
void MonthSteps(benchmark::State& state, calendar::TChnCalendar& cal)
{
    cal.SetShowOffDays(true);
    const double dates[2] = {Day(2024, 1, 15), Day(2024, 2, 10)};
    const QSet<int> marks[2] = {{3, 9, 14, 20, 28}, {9, 14, 24}};
    int i = 0;
    for (auto _ : state) {
        cal.SetDateTime(dates[i]);
        cal.SetMarkedDays(marks[i]);
        // The event loop's next turn: the cells whose dot came or went are painted.
        QCoreApplication::sendPostedEvents();
        i ^= 1;
    }
}

// A month step as in the main window: 休/班 shown, the month fill, then the
// owner's dots of the new month (the days with a note) set and their cells
// painted. January and February 2024 hold 10 休/班 days between them.
void BM_MonthStepWithMarks(benchmark::State& state)
{
    auto cal = MakeCalendar(state);
    MonthSteps(state, *cal);
}
BENCHMARK(BM_MonthStepWithMarks)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 200 of the user's own dates, half lunar (some in leap months, some on day 30)
// and half Gregorian, spread over the year.
lunar::Anniversaries ManyAnniversaries()
{
    std::vector<lunar::Anniversary> items;
    for (int i = 0; i < 200; ++i) {
        const bool lunarDate = i % 2 == 0;
        const int month = i % 12 + 1;
        const int day = lunarDate ? (i * 7) % 30 + 1 : (i * 5) % 28 + 1;
        items.push_back({lunarDate, lunarDate && i % 10 == 0, month, day, "纪念日" + std::to_string(i)});
    }
    return lunar::Anniversaries(std::move(items));
}

// The same month step as in the main window, with 200 of the user's dates:
// each day of the month looked up among them, names on the lower line, marks.
void BM_MonthStepWithAnniversaries(benchmark::State& state)
{
    auto cal = MakeCalendar(state);
    cal->SetAnniversaries(ManyAnniversaries());
    MonthSteps(state, *cal);
}
BENCHMARK(BM_MonthStepWithAnniversaries)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The month fill followed by a full repaint of the control and all its parts.
void BM_MonthFillAndFullRepaint(benchmark::State& state)
{
    auto cal = MakeCalendar(state);
    const double dates[2] = {Day(2024, 1, 15), Day(2024, 2, 10)};
    int i = 0;
    for (auto _ : state) {
        cal->SetDateTime(dates[i]);
        cal->repaint();
        i ^= 1;
    }
}
BENCHMARK(BM_MonthFillAndFullRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A repaint alone, as when the selection moves within a month.
void BM_FullRepaint(benchmark::State& state)
{
    auto cal = MakeCalendar(state);
    cal->SetDateTime(Day(2024, 2, 10));
    for (auto _ : state)
        cal->repaint();
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The parts of a month step on their own.
void BM_RebuildBackground(benchmark::State& state)
{
    auto cal = MakeCalendar(state);
    cal->SetDateTime(Day(2024, 2, 10));
    for (auto _ : state)
        cal->RebuildBackground();
}
BENCHMARK(BM_RebuildBackground)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GridRepaint(benchmark::State& state)
{
    auto cal = MakeCalendar(state);
    cal->SetDateTime(Day(2024, 2, 10));
    for (auto _ : state)
        cal->Grid()->Repaint();
}
BENCHMARK(BM_GridRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Two offscreen screens, of device pixel ratio 1 and 2: the render tests' own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" DORVEL_TWO_SCREENS_JSON);
    QApplication app(argc, argv);
    platform::InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
