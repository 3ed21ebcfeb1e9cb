#pragma once
// A month of the calendar control drawn on white, 350 x 300, for the wallpaper
// composer to lay over a background (white is transparent in the mix, so only
// the drawing shows): the month pictures supplied with the program, and the
// picture drawn when the wallpaper is made while the week starts on Monday.

#include "lunar/off_days.h"

#include <QImage>
#include <QString>

namespace calendar {

inline constexpr int MonthPictureWidth = 350;
inline constexpr int MonthPictureHeight = 300;

struct MonthPictureOptions {
    bool MondayFirst = false;
    // The 休/班 marks, from this look-up; none when null (the supplied pictures
    // are drawn at build time for years the built-in table mostly does not
    // reach, and could not follow the user's holidays file).
    const lunar::OffDays* OffDays = nullptr;
};

// The grid of the month with its lunar texts and no selection, letters without
// smoothed edges (only the ground is white, no pixel is almost white). Needs a
// QApplication (the control is a widget) and the font substitutions installed.
QImage DrawMonthPicture(int year, int month, const MonthPictureOptions& options = {});

// "YYYYMM.bmp", the name the main window looks for.
QString MonthPictureName(int year, int month);

} // namespace calendar
