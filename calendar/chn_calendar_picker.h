#pragma once
// TChnCalendar: the month calendar of the main window. It shows one Gregorian
// month as a 9 x 7 grid of days, each with its day number and a line of lunar
// text, keeps one selected date and reports changes to its owner.
//
// The control composes a base image of its own size (white ground, frame, large
// year and month numbers, a blended background picture) whenever the date or an
// appearance property changes; its surface and every grid cell are copies of
// that image with text on top. Painting never recomposes the base image.

#include "calendar/cal_paint.h"
#include "calendar/calendar_clock.h"
#include "lunar/anniversaries.h"
#include "lunar/chn_calendar_use.h"
#include "lunar/off_days.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QPainter;

namespace calendar {

class DrawGrid;
class TitleLabel;
class UpDown;
struct GridDrawState;
enum class UpDownButton;

// One day slot of the grid: slots 1..37 hold days, 40..42 information texts
// about the selected day.
struct TcnDateInf {
    int Day = 0;         // Gregorian day of month
    bool Valid = false;  // the slot holds a day or an information text
    QString DayText;     // day number, or the information text
    QString CnMonth;     // lunar month name of the day
    QString CnDay;       // lunar day name of the day
    QString CnText;      // text of the cell's lower half
    QColor DayColor;
    QColor CnColor;
    lunar::OffDay OffDay = lunar::OffDay::None; // 休 or 班 of the day
    QString Anniversary;          // the names of the user's own dates on the day, joined by 、
    bool AnniversaryMark = false; // they are marked in the corner: a solar term or lunar festival keeps the line
};

using TNotifyEvent = std::function<void(QObject* Sender)>;
// Raised before a part of a day cell is drawn. The handler may change Text, or
// draw the part itself on aCanvas and set defaultDraw to false.
using TDrawDateCellEvent = std::function<void(QObject* Sender, int Day, QPainter* aCanvas, QRect R,
                                              bool Selected, QString& Text, bool& defaultDraw)>;

class TChnCalendar : public QWidget {
    Q_OBJECT
public:
    // Day slots 1..50: rows 1..6 of the grid hold slots 1..42, seven a row.
    // Slots 1..37 hold the days of the month (a 31-day month that begins in the
    // last column ends in slot 37); 40..42, the last three cells of row 6, hold
    // texts about the selected day. 38, 39 and 43..50 stay empty.
    static constexpr int SlotCount = 50;
    static constexpr int LastDaySlot = 37;
    static constexpr int ConstellationSlot = 40; // the zodiac sign
    static constexpr int YearNameSlot = 41;      // the sexagenary name of the lunar year
    static constexpr int AnimalSlot = 42;        // its animal and 年: 41 and 42 read 甲辰龙年
    static constexpr int YearMin = 1;
    static constexpr int YearMax = 2100;

    explicit TChnCalendar(QWidget* parent = nullptr);
    ~TChnCalendar() override;

    // The selected date and time (days since 1899-12-30). A write of a new value
    // in years 1..2100 refills the month and raises OnChange; other values are
    // ignored.
    double DateTime() const { return FDateTime; }
    void SetDateTime(double Value);

    // Lunar month name, day name and both together of the selected date.
    QString CnDate() const { return FCnDate; }
    QString CnMonth() const { return FCnMonth; }
    QString CnDay() const { return FCnDay; }

    bool ShowTitle() const { return FShowTitle; }
    void SetShowTitle(bool Value);
    bool ShowWeekNum() const { return FShowWeekNum; }
    void SetShowWeekNum(bool Value);
    bool ShowFrame() const { return FShowFrame; }
    void SetShowFrame(bool Value);
    bool ShowBackYearMonth() const { return FShowBackYearMonth; }
    void SetShowBackYearMonth(bool Value);
    bool ShowWeekNumLine() const { return FShowWeekNumLine; }
    void SetShowWeekNumLine(bool Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value) { FHideSelection = Value; }

    QFont FontDate() const { return FFontDate; }
    void SetFontDate(const QFont& Value);
    QFont FontCnDate() const { return FFontCnDate; }
    void SetFontCnDate(const QFont& Value);
    // The fonts' own colours are kept but never drawn: cells use their day and
    // lunar colours instead.
    QColor FontDateColor() const { return FFontDateColor; }
    void SetFontDateColor(const QColor& Value) { FFontDateColor = Value; }
    QColor FontCnDateColor() const { return FFontCnDateColor; }
    void SetFontCnDateColor(const QColor& Value) { FFontCnDateColor = Value; }

    // Colours that repaint the grid.
    QColor ColorTitleWeekLine() const { return FColorTitleWeekLine; }
    void SetColorTitleWeekLine(const QColor& Value) { SetGridColor(FColorTitleWeekLine, Value); }
    QColor ColorTitleWeekEnd() const { return FColorTitleWeekEnd; }
    void SetColorTitleWeekEnd(const QColor& Value) { SetGridColor(FColorTitleWeekEnd, Value); }
    QColor ColorTitleWeek() const { return FColorTitleWeek; }
    void SetColorTitleWeek(const QColor& Value) { SetGridColor(FColorTitleWeek, Value); }
    QColor ColorSelectedStart() const { return FColorSelectedStart; }
    void SetColorSelectedStart(const QColor& Value) { SetGridColor(FColorSelectedStart, Value); }
    QColor ColorSelectedEnd() const { return FColorSelectedEnd; }
    void SetColorSelectedEnd(const QColor& Value) { SetGridColor(FColorSelectedEnd, Value); }
    QColor ColorSelectedFrame() const { return FColorSelectedFrame; }
    void SetColorSelectedFrame(const QColor& Value) { SetGridColor(FColorSelectedFrame, Value); }
    QColor ColorWeekNum() const { return FColorWeekNum; }
    void SetColorWeekNum(const QColor& Value);

    // Colours of the day slots: a write refills the month (and raises OnChange).
    QColor ColorCnDate() const { return FColorCnDate; }
    void SetColorCnDate(const QColor& Value) { SetSlotColor(FColorCnDate, Value); }
    QColor ColorDate() const { return FColorDate; }
    void SetColorDate(const QColor& Value) { SetSlotColor(FColorDate, Value); }
    QColor ColorHoliday() const { return FColorHoliday; }
    void SetColorHoliday(const QColor& Value) { SetSlotColor(FColorHoliday, Value); }
    QColor ColorLunarHolDay() const { return FColorLunarHolDay; }
    void SetColorLunarHolDay(const QColor& Value) { SetSlotColor(FColorLunarHolDay, Value); }
    QColor ColorCnHolDay() const { return FColorCnHolDay; }
    void SetColorCnHolDay(const QColor& Value) { SetSlotColor(FColorCnHolDay, Value); }

    // Colours of the base image: a write recomposes it.
    QColor ColorShowFrame() const { return FColorShowFrame; }
    void SetColorShowFrame(const QColor& Value);
    QColor ColorBackYear() const { return FColorBackYear; }
    void SetColorBackYear(const QColor& Value) { SetBackColor(FColorBackYear, Value); }
    QColor ColorBackMonth() const { return FColorBackMonth; }
    void SetColorBackMonth(const QColor& Value) { SetBackColor(FColorBackMonth, Value); }

    // Font colours of the title labels.
    QColor ColorTitleToday() const;
    void SetColorTitleToday(const QColor& Value);
    QColor ColorTitleMonth() const;
    void SetColorTitleMonth(const QColor& Value);
    QColor ColorTitleYear() const;
    void SetColorTitleYear(const QColor& Value);
    QColor ColorTitleSelected() const;
    void SetColorTitleSelected(const QColor& Value);

    // Stored; used from the next repaint.
    QColor ColorTitleConstellation() const { return FColorTitleConstellation; }
    void SetColorTitleConstellation(const QColor& Value) { FColorTitleConstellation = Value; }
    QColor ColorTitleAnimalsYear() const { return FColorTitleAnimalsYear; }
    void SetColorTitleAnimalsYear(const QColor& Value) { FColorTitleAnimalsYear = Value; }

    // Background picture and how it is placed; each write recomposes the base image.
    QImage BackGround() const { return FBackGround; }
    void SetBackGround(const QImage& Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { SetBackFlag(FCenter, Value); }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { SetBackFlag(FStretch, Value); }
    bool Transparent() const { return FTransparent; }  // kept; no drawing step reads it
    void SetTransparent(bool Value) { SetBackFlag(FTransparent, Value); }
    unsigned char AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(unsigned char Value);

    // Smoothed letters (the default). Off, every text the control paints itself
    // has hard edges: only its own colours and the ground, as pictures that are
    // later keyed on white need (the month pictures of the wallpaper).
    bool TextAntialiasing() const { return FTextAntialiasing; }
    void SetTextAntialiasing(bool Value);

    // The week's first column: Sunday (the default), or Monday, the national
    // standard's week. The week numbers are ISO weeks either way. A write
    // refills the month (and raises OnChange).
    bool MondayFirst() const { return FMondayFirst; }
    void SetMondayFirst(bool Value);

    // 休 and 班: the days off of the public holidays and the weekend days worked
    // in exchange, drawn small in the day cell's top-right corner (red 休, dark
    // grey 班) while ShowOffDays is on (off by default). OffDays is the look-up
    // they come from: the built-in table, unless the owner sets one to which a
    // user's file was added. Both writes repaint the grid.
    bool ShowOffDays() const { return FShowOffDays; }
    void SetShowOffDays(bool Value);
    const lunar::OffDays& OffDays() const { return FOffDays; }
    void SetOffDays(const lunar::OffDays& Value);

    // The user's own dates (纪念日). A day with one shows its name on the lower
    // line, in ColorAnniversary, over the lunar day and the Gregorian festival;
    // where a solar term or lunar festival keeps the line, the cell gets a small
    // mark in its top-left corner instead. The date line names them too. A
    // write refills the month (and raises OnChange).
    const lunar::Anniversaries& Anniversaries() const { return FAnniversaries; }
    void SetAnniversaries(const lunar::Anniversaries& Value);
    QColor ColorAnniversary() const { return FColorAnniversary; }
    void SetColorAnniversary(const QColor& Value) { SetSlotColor(FColorAnniversary, Value); }
    // The names of the user's dates that fall on a day, in the order of the
    // list; empty for none or a day that does not exist.
    QStringList AnniversaryNames(int year, int month, int day) const;

    // Days of the shown month (1..31) whose cells carry a small blue dot in
    // their bottom-left corner (white on the selection): the owner's marks, such
    // as the days that hold a note. They belong to the month they were set for,
    // so a fill that shows another month clears them. A write repaints only the
    // cells whose mark changed.
    QSet<int> MarkedDays() const;
    void SetMarkedDays(const QSet<int>& Value);
    // What a mark means, in the words a screen reader says after the day
    // ("有记事"); empty: the marks are not read.
    QString MarkedDaysText() const { return FMarkedDaysText; }
    void SetMarkedDaysText(const QString& Value)
    {
        FMarkedDaysText = Value;
        ++FReadingVersion;
    }

    // Days of the shown month (1..31) whose cells carry a small orange flag in
    // their bottom-right corner: days that want the user's look, such as a
    // note that kept both texts of a sync conflict. Like the marks, they
    // belong to the month they were set for; FlaggedDaysText is read after the
    // day ("同步冲突").
    QSet<int> FlaggedDays() const;
    void SetFlaggedDays(const QSet<int>& Value);
    QString FlaggedDaysText() const { return FFlaggedDaysText; }
    void SetFlaggedDaysText(const QString& Value)
    {
        FFlaggedDaysText = Value;
        ++FReadingVersion;
    }

    // A day of the shown month (1..31) as a person says it, the way assistive
    // technology reads the day's cell: "2024年2月10日 星期六 农历正月初一 春节 休
    // 有记事" (date, weekday, lunar date, then the festivals and the solar term,
    // the user's own dates, 休 or 班 while ShowOffDays, and the mark's text).
    // Empty for no such day.
    QString DayReading(int day) const;
    // Moves on whenever a day's reading may have changed (another month, the
    // marks, 休/班, the user's dates, the week's first day).
    quint64 ReadingVersion() const { return FReadingVersion; }
    // The weekday (1 = Sunday .. 7 = Saturday) of grid column 1..7, as the shown
    // month places its days; 0 for any other column.
    int WeekdayOfColumn(int col) const;

    TNotifyEvent OnChange;
    // Return or Enter in the grid: the user wants to go on to the selected day
    // (the main window moves into its note).
    TNotifyEvent OnDateEnter;
    TNotifyEvent OnDateClick;
    TNotifyEvent OnDateSelect;
    TDrawDateCellEvent OnDrawDateCell;
    TDrawDateCellEvent OnDrawCnDateCell;

    // Composes the base image from the current date and appearance properties.
    void RebuildBackground();
    // Shares the grid's client area out among its rows and columns.
    void LayoutGrid();

    // Read access for the owner and for tests.
    const TcnDateInf& DaySlot(int slot) const; // 1..50; anything else gives an empty slot
    QString WeekNum(int row) const;            // 1..6
    DrawGrid* Grid() const { return FGrid; }
    const QImage& BackBitmap() const { return FBackBitmap; }
    const QImage& PictureBitmap() const { return FPictureBitmap; }

    // Where "today" comes from (window creation, "今天", "今日"): the system's
    // local date and time unless the owner hands the control its own clock.
    void SetClock(Clock clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The grid's keys beyond the arrows: Page Up / Page Down step the month
    // (with Ctrl the year), Home / End go to the month's first and last day,
    // Return / Enter raise OnDateEnter.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QSet<int> DaysOfBits(quint32 bits);
    void SetDayBits(quint32& bits, const QSet<int>& Value);
    // Property helpers.
    void SetGridColor(QColor& field, const QColor& value);
    void SetSlotColor(QColor& field, const QColor& value);
    void SetBackColor(QColor& field, const QColor& value);
    void SetBackFlag(bool& field, bool value);
    void RebuildAndInvalidate();

    // Month fill (chn_calendar_picker.cpp).
    void FillMonth();
    void FillDays(int year, int month);

    // Grid handlers.
    void GridDrawCell(QPainter& canvas, int col, int row, QRect rect, const GridDrawState& state);
    void GridSelectCell(int col, int row, bool& canSelect);
    void GridClick();
    void GridMouseDown();

    // Painting (chn_calendar_draw.cpp). The bitmaps are composed at the
    // window's device pixel ratio; sizes and positions stay in logical pixels.
    qreal BitmapRatio() const;
    void EnsureBitmapRatio();
    QFont PaintFont(const QFont& font) const;
    // Whether a cell in this state shows the selection (kept while the control
    // has no focus unless HideSelection).
    bool ShowsSelection(const GridDrawState& state) const;
    void DrawCellContent(QPainter& p, int col, int row, int w, int h, const GridDrawState& state);
    void DrawHeaderCell(QPainter& p, int col, int w, int h);
    void DrawWeekNumCell(QPainter& p, int row, int w, int h);
    void DrawDayCell(QPainter& p, int slot, int w, int h, const GridDrawState& state);
    void DrawDayMarks(QPainter& p, const TcnDateInf& s, const QRect& dayInk, const QRect& cnInk, bool onSelection);
    void DrawInfoCell(QPainter& p, int slot, int w, int h);
    void DrawFrame(QPainter& p);
    void DrawBackYearMonth(QPainter& p);
    void PlacePicture();

    // Title strip, navigation and menus (chn_calendar_title.cpp).
    void CreateTitleParts();
    void CreateWnd();
    void BuildMenus();
    void ApplyLayoutSwitch(bool showTitle);
    void SetMonthLabelText(const QString& text);
    void PlaceDateLineLabel();
    void TodayClick();
    void MonthLabelClick();
    void YearLabelClick();
    void MonthMenuClick(QAction* item);
    void YearMenuClick(QAction* item);
    void MonthUpDownClick();
    void YearUpDownClick();
    void ShowDateOfUpDowns();
    void LunarLookUpClick();
    // Opens the menu under its label, for the keyboard.
    void OpenMenuBelow(QMenu* menu, QWidget* label);
    // Moves the selection to a day of the shown month.
    void SelectDay(int day);
    // Which title parts the keyboard reaches: none while the grid covers them.
    void SetTitleFocus(bool reachable);
    double Now() const; // the clock's date and time as a date-time value

    DrawGrid* FGrid = nullptr;
    TitleLabel* FTodayLabel = nullptr;
    TitleLabel* FMonthLabel = nullptr;
    TitleLabel* FMonthUnitLabel = nullptr;
    TitleLabel* FYearLabel = nullptr;
    TitleLabel* FYearUnitLabel = nullptr;
    TitleLabel* FDateLineLabel = nullptr;
    UpDown* FYearUpDown = nullptr;
    UpDown* FMonthUpDown = nullptr;
    QMenu* FMonthMenu = nullptr;
    QMenu* FYearMenu = nullptr;
    int FMonthLabelRight = 43; // fixed right edge of the right-aligned month number

    QImage FCellBitmap;
    QImage FBackBitmap;
    QImage FPictureBitmap;
    lunar::TChnCal FChnCal;

    std::array<TcnDateInf, SlotCount + 1> FDays{}; // index 0 unused
    std::array<QString, 7> FWeekNums;              // index 0 unused

    Clock FClock = &QDateTime::currentDateTime;

    bool FMouseClicked = false;
    bool FSelecting = false;
    bool FWindowCreated = false;

    double FDateTime = 0;
    QString FCnDate;
    QString FCnMonth;
    QString FCnDay;

    bool FShowTitle = false;
    bool FShowWeekNum = false;
    bool FShowFrame = true;
    bool FShowBackYearMonth = true;
    bool FShowWeekNumLine = true;
    bool FHideSelection = false;
    bool FTextAntialiasing = true;
    bool FShowOffDays = false;
    bool FMondayFirst = false;
    lunar::Anniversaries FAnniversaries;
    lunar::OffDays FOffDays;
    quint32 FMarkedDays = 0; // bit d for day d of the shown month
    QString FMarkedDaysText;
    quint32 FFlaggedDays = 0; // bit d for day d of the shown month
    QString FFlaggedDaysText;
    quint64 FReadingVersion = 0;
    int FShownMonth = 0;     // year * 12 + month - 1 of the last fill
    QFont FFontDate;
    QFont FFontCnDate;
    QFont FInfoFont;     // "宋体" 9 points: week numbers and information texts
    QFont FMarkFont;     // "黑体", bold: the 休/班 marks (sized to the cell)
    QFont FBackYearFont; // "Arial Black" 48 points
    QFont FBackMonthFont; // "Arial Black" 90 points
    QColor FFontDateColor;
    QColor FFontCnDateColor{0xEE, 0xEE, 0xEE};

    QColor FColorTitleWeekLine{0xC5, 0xC5, 0xC5};
    QColor FColorTitleWeekEnd{0xFF, 0x00, 0x00};
    QColor FColorTitleWeek{0x4F, 0x4F, 0x4F};
    QColor FColorCnDate{0x00, 0x80, 0x00};
    QColor FColorDate{0x4F, 0x4F, 0x4F};
    QColor FColorHoliday{0xFF, 0x80, 0x00};
    QColor FColorLunarHolDay{0x53, 0x53, 0xFF};
    QColor FColorCnHolDay{0xFF, 0x80, 0x00};
    QColor FColorAnniversary{0xC8, 0x2E, 0x8C};
    QColor FColorSelectedStart{0x00, 0xAE, 0x53};
    QColor FColorSelectedEnd{0x00, 0xD5, 0x65};
    QColor FColorSelectedFrame{0x00, 0x93, 0x46};
    QColor FColorWeekNum{0x80, 0x80, 0x80};
    QColor FColorShowFrame{0x80, 0x80, 0x80};
    QColor FColorBackYear{0xFF, 0xE8, 0xDD};
    QColor FColorBackMonth{0xEB, 0xEB, 0xEB};
    QColor FColorTitleConstellation{0x00, 0x00, 0x00};
    QColor FColorTitleAnimalsYear{0x00, 0x00, 0x00};

    // What FPictureBitmap was last placed from.
    struct Placement {
        qint64 PictureKey = 0;
        QSize Size;
        qreal Ratio = 1;
        bool Center = false;
        bool Stretch = false;
        bool operator==(const Placement&) const = default;
    };
    Placement FPlacement;
    QImage FPictureOverWhite; // FPictureBitmap blended onto white at FOverWhiteAlpha
    int FOverWhiteAlpha = -1;

    QImage FBackGround;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
    unsigned char FAlphaBlend = 50;
};

} // namespace calendar
