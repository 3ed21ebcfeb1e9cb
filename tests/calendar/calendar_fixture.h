#pragma once
// What the widget tests of the month calendar share: dates as date-time values
// and a shown calendar whose clock and events the tests control.

#include "calendar/cal_geometry.h"
#include "calendar/chn_calendar_picker.h"
#include "calendar/draw_grid.h"
#include "lunar/date_time.h"
#include "platform/fonts.h"

#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QTest>

#include <memory>

using calendar::DrawGrid;
using calendar::TChnCalendar;

inline double Day(int y, int m, int d)
{
    double v = 0;
    if (!lunar::EncodeDate(y, m, d, v))
        qFatal("bad test date %d-%d-%d", y, m, d);
    return v;
}

// The date-time of a time of day on a date: the fraction counts away from
// 1899-12-30, so before that day it is subtracted.
inline double DayAt(int y, int m, int d, double timeOfDay)
{
    const double day = Day(y, m, d);
    return day < 0 ? day - timeOfDay : day + timeOfDay;
}

inline QString Ymd(double dt)
{
    int y = 0, m = 0, d = 0;
    lunar::DecodeDate(dt, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'));
}

// Slot of day d of the month shown: the column of the 1st plus d - 1.
inline int SlotOfDay(int y, int m, int d, bool mondayFirst = false)
{
    return calendar::ColumnOfWeekday(lunar::DayOfWeek(Day(y, m, 1)), mondayFirst) + d - 1;
}

// The calendar under test and what it raised. A test class derives from it
// beside QObject and calls Start in initTestCase, Reset in init and cleanup.
class CalendarFixture {
protected:
    std::unique_ptr<TChnCalendar> cal;
    DrawGrid* grid = nullptr;
    int changes = 0;
    int dateClicks = 0;
    int dateSelects = 0;
    QDateTime now; // what the calendar's clock says

    void Start() { platform::InstallFontSubstitutions(); }
    void Reset()
    {
        cal.reset();
        now = QDateTime(QDate(2013, 1, 3), QTime(10, 30));
    }

    // A shown calendar whose "today" is 2013-01-03 10:30 unless a test moves it.
    void Make(QSize size = QSize(313, 253))
    {
        cal.reset(new TChnCalendar);
        cal->SetClock([this] { return now; });
        cal->resize(size);
        cal->show();
        QVERIFY(QTest::qWaitForWindowExposed(cal.get()));
        grid = cal->Grid();
        changes = dateClicks = dateSelects = 0;
        cal->OnChange = [this](QObject* sender) { QCOMPARE(sender, cal.get()); ++changes; };
        cal->OnDateClick = [this](QObject*) { ++dateClicks; };
        cal->OnDateSelect = [this](QObject*) { ++dateSelects; };
    }

    QPoint CellCentre(int col, int row) const { return grid->CellRect(col, row).center(); }

    void ClickCell(int col, int row)
    {
        const QPoint p = CellCentre(col, row);
        QCursor::setPos(grid->mapToGlobal(p));
        QTest::mouseClick(grid, Qt::LeftButton, {}, p);
    }

    QImage GrabCell(int col, int row)
    {
        const QImage all = cal->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return all.copy(grid->CellRect(col, row).translated(grid->pos()));
    }

    // The grid cell (column, row) that shows day d of the month shown.
    void CellOfDay(int y, int m, int d, int& col, int& row)
    {
        const int slot = SlotOfDay(y, m, d, cal && cal->MondayFirst());
        col = (slot - 1) % 7 + 1;
        row = (slot - 1) / 7 + 1;
    }
};
