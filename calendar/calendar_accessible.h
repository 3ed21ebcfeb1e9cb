#pragma once
// The month calendar as assistive technology (a screen reader on the desktop's
// accessibility bus) sees it: the grid is a table of seven weekday columns whose
// cells are named as a person says a day ("2024年2月10日 星期六 农历正月初一 春节
// 休 有记事"), with the weekday names as column headers and the week numbers as
// row headers; the up-downs are spin boxes with their values. The interfaces are
// made by Qt only when something asks for them, which happens only while
// accessibility is active.

namespace calendar {

class TChnCalendar;

// Registers the calendar's interface factory with Qt (once; the control's
// constructor calls it).
void InstallAccessibleFactory();

// Tells assistive technology that the control's day changed: the selected cell
// (focus, when the grid has it, and selection), and the names of the cells
// whose text changed (the days' readings are made again only when the control's
// ReadingVersion moved on). Does nothing while accessibility is off.
void NotifyAccessibleDay(TChnCalendar* calendar);

// Tells assistive technology that the focus is on the selected day's cell (the
// grid took the focus). Does nothing while accessibility is off.
void NotifyAccessibleGridFocus(TChnCalendar* calendar);

} // namespace calendar
