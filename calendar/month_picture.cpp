#include "calendar/month_picture.h"

#include "calendar/chn_calendar_picker.h"
#include "lunar/date_time.h"
#include "platform/fonts.h"

#include <QPainter>

namespace calendar {

QImage DrawMonthPicture(int year, int month, const MonthPictureOptions& options)
{
    TChnCalendar cal;
    // Laid out and painted like a shown window, but never mapped on a screen.
    cal.setAttribute(Qt::WA_DontShowOnScreen);
    cal.SetShowWeekNum(false);
    cal.SetShowFrame(false);
    cal.SetShowWeekNumLine(true);
    cal.SetShowBackYearMonth(true); // the large year and month name the picture
    cal.SetHideSelection(true);     // an unfocused control then draws no selection
    cal.SetMondayFirst(options.MondayFirst);
    if (options.OffDays)
        cal.SetOffDays(*options.OffDays);
    cal.SetShowOffDays(options.OffDays != nullptr);
    // Hard-edged letters: the wallpaper mix leaves out pure white only, so the
    // light edge pixels of smoothed letters would show as a pale fringe on a
    // dark background.
    cal.SetTextAntialiasing(false);
    cal.SetFontDate(platform::MakePixelFont("黑体", 12, true));
    cal.SetFontCnDate(platform::MakePixelFont("宋体", 12));
    cal.resize(MonthPictureWidth, MonthPictureHeight);
    cal.show();
    // Window creation turns the title strip on; a wallpaper has no use for its
    // buttons and up-downs.
    cal.SetShowTitle(false);

    double first = 0;
    lunar::EncodeDate(year, month, 1, first);
    cal.SetDateTime(first);
    cal.clearFocus();

    QImage picture(MonthPictureWidth, MonthPictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    cal.render(&p);
    p.end();
    cal.hide();
    return picture;
}

QString MonthPictureName(int year, int month)
{
    return QStringLiteral("%1%2.bmp").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace calendar
