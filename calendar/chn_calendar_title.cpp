// The title strip of TChnCalendar, its navigation and popup menus, the layout
// switch between a titled and an untitled calendar, and window creation.

#include "calendar/chn_calendar_picker.h"

#include "calendar/cal_geometry.h"
#include "calendar/cal_paint.h"
#include "calendar/cell_text.h"
#include "calendar/draw_grid.h"
#include "calendar/lunar_look_up_dlg.h"
#include "calendar/title_parts.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"
#include "platform/fonts.h"
#include "widgets/button_role.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QLocale>
#include <QMenu>
#include <QResizeEvent>
#include <QShortcut>
#include <tuple>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace calendar {

namespace {

TitleLabel* MakeLabel(QWidget* parent, const char* name, const QFont& font, const QColor& color,
                       QPoint pos, bool handCursor)
{
    auto* label = new TitleLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->SetFontColor(color);
    label->move(pos);
    if (handCursor)
        label->setCursor(Qt::PointingHandCursor);
    return label;
}

QFont TitleFont(const char* family, int points, bool bold = false, bool underline = false)
{
    QFont f = platform::MakeFont(QString::fromUtf8(family), points);
    if (bold)
        f.setBold(true);
    f.setUnderline(underline);
    return f;
}

} // namespace

void TChnCalendar::CreateTitleParts()
{
    FTodayLabel = MakeLabel(this, "FTodayLabel", TitleFont("宋体", 9, false, true), QColor(0x00, 0x00, 0xFF),
                            {272, 18}, true);
    FTodayLabel->SetCaption(QStringLiteral("今天"));
    FTodayLabel->OnClick = [this](QObject*) { TodayClick(); };

    // The month number is right-aligned: created empty at left 34 and sized to
    // one blank, its right edge stays where that blank ends.
    FMonthLabel = MakeLabel(this, "FMonthLabel", TitleFont("Arial", 24, true), QColor(0x80, 0x80, 0xC0),
                            {34, 3}, true);
    FMonthLabelRight = 34 + QFontMetrics(FMonthLabel->font()).horizontalAdvance(QLatin1Char(' '));
    FMonthLabel->OnClick = [this](QObject*) { MonthLabelClick(); };

    FMonthUnitLabel = MakeLabel(this, "FMonthUnitLabel", TitleFont("宋体", 9), Qt::black, {45, 20}, true);
    FMonthUnitLabel->SetCaption(QStringLiteral("月"));
    FMonthUnitLabel->OnClick = [this](QObject*) { MonthLabelClick(); };

    FYearLabel = MakeLabel(this, "FYearLabel", TitleFont("Arial Black", 22), QColor(0x00, 0x00, 0xFF),
                           {120, 0}, true);
    FYearLabel->OnClick = [this](QObject*) { YearLabelClick(); };

    FYearUnitLabel = MakeLabel(this, "FYearUnitLabel", TitleFont("宋体", 9), Qt::black, {205, 18}, true);
    FYearUnitLabel->SetCaption(QStringLiteral("年"));
    FYearUnitLabel->OnClick = [this](QObject*) { YearLabelClick(); };

    FDateLineLabel = MakeLabel(this, "FDateLineLabel", TitleFont("宋体", 9), QColor(0x80, 0x80, 0x80),
                               {10, 236}, false);

    FMonthMenu = new QMenu(this);
    FMonthMenu->setObjectName(QStringLiteral("FMonthMenu"));
    FYearMenu = new QMenu(this);
    FYearMenu->setObjectName(QStringLiteral("FYearMenu"));
    FMonthLabel->PopupMenu = FMonthMenu;
    FMonthUnitLabel->PopupMenu = FMonthMenu;
    FYearLabel->PopupMenu = FYearMenu;
    FYearUnitLabel->PopupMenu = FYearMenu;

    FMonthUpDown = new UpDown(0, 13, this);
    FMonthUpDown->setObjectName(QStringLiteral("FMonthUpDown"));
    FMonthUpDown->move(60, 10);
    FMonthUpDown->OnClick = [this](QObject*, UpDownButton) { MonthUpDownClick(); };
    FMonthUpDown->hide();

    FYearUpDown = new UpDown(YearMin, YearMax, this);
    FYearUpDown->setObjectName(QStringLiteral("FYearUpDown"));
    FYearUpDown->move(220, 10);
    FYearUpDown->OnClick = [this](QObject*, UpDownButton) { YearUpDownClick(); };
    FYearUpDown->hide();

    // For the keyboard and for assistive technology: the numbers open their
    // menus, "今天" goes to today, the up-downs are spin boxes named by their unit.
    widgets::MakeButton(FMonthLabel, QStringLiteral("选择月份"), [this] { OpenMenuBelow(FMonthMenu, FMonthLabel); },
                        widgets::ButtonKind::MenuButton);
    widgets::MakeButton(FYearLabel, QStringLiteral("选择年份"), [this] { OpenMenuBelow(FYearMenu, FYearLabel); },
                        widgets::ButtonKind::MenuButton);
    widgets::MakeButton(FTodayLabel, QStringLiteral("今天"), [this] { TodayClick(); }, widgets::ButtonKind::Link);
    FMonthUpDown->setAccessibleName(QStringLiteral("月"));
    FYearUpDown->setAccessibleName(QStringLiteral("年"));
    // Each menu has a key of its own anywhere in the window: Alt+M the month's, Alt+Y the year's.
    for (auto [keys, menu, label] : {std::tuple{"Alt+M", FMonthMenu, FMonthLabel}, std::tuple{"Alt+Y", FYearMenu, FYearLabel}}) {
        auto* shortcut = new QShortcut(QKeySequence(QLatin1String(keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, menu = menu, label = label] {
            if (FShowTitle)
                OpenMenuBelow(menu, label);
        });
    }

    for (QWidget* part : std::initializer_list<QWidget*>{FTodayLabel, FMonthLabel, FMonthUnitLabel, FYearLabel,
                                                         FYearUnitLabel, FDateLineLabel, FMonthUpDown,
                                                         FYearUpDown})
        part->installEventFilter(this);
}

void TChnCalendar::PlaceDateLineLabel()
{
    // At (10, 236), unless the tall line of a CJK font would then run past the
    // control's bottom (250 pixels in the main window): then just high enough
    // that the ink ends a pixel above the bottom edge.
    const qreal dpr = devicePixelRatioF();
    const InkRows ink = MeasureInk(FDateLineLabel->font(), QStringLiteral("农历初廿0123456789"), dpr)
                             .United(MeasureInk(FDateLineLabel->font(), FDateLineLabel->text(), dpr));
    const int inkBelowTop = ink.IsEmpty() ? 0 : int(std::ceil((ink.Bottom + 1) / dpr)); // logical rows from the top
    FDateLineLabel->move(10, std::min(236, height() - 1 - inkBelowTop));
}

void TChnCalendar::SetMonthLabelText(const QString& text)
{
    FMonthLabel->SetCaption(text);
    FMonthLabel->move(FMonthLabelRight - FMonthLabel->width(), FMonthLabel->y());
}

// ---- Window creation and layout ------------------------------------------

void TChnCalendar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FWindowCreated) {
        FWindowCreated = true;
        CreateWnd();
    }
}

void TChnCalendar::CreateWnd()
{
    BuildMenus();
    FGrid->SetColWidth(0, FShowWeekNum ? WeekNumColWidth : NarrowFirstColWidth);
    FGrid->SetRowHeight(0, HeaderRowHeight);
    LayoutGrid();
    SetDateTime(Now());
    SetShowTitle(true);
}

void TChnCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sizes only matter once the control is on screen; window creation lays it
    // out for the size it has then.
    if (!FWindowCreated)
        return;
    ApplyLayoutSwitch(FShowTitle);
    update();
}

void TChnCalendar::SetShowTitle(bool Value)
{
    ApplyLayoutSwitch(Value);
}

void TChnCalendar::ApplyLayoutSwitch(bool showTitle)
{
    FShowTitle = showTitle;
    FYearUpDown->setVisible(showTitle);
    FMonthUpDown->setVisible(showTitle);
    SetTitleFocus(showTitle);
    FGrid->setGeometry(GridRectFor(size(), showTitle));
    FGrid->SetPopupMenu(showTitle ? nullptr : FYearMenu);
    LayoutGrid();
    PlaceDateLineLabel();
    RebuildBackground(); // resizes the base image and the placed picture to the control
    FGrid->Repaint();
    update();
}

// ---- Menus ----------------------------------------------------------------

void TChnCalendar::BuildMenus()
{
    const auto addItem = [](QMenu* menu, const QString& caption, const QString& name, int tag) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        item->setData(tag);
        return item;
    };
    const auto addSeparator = [](QMenu* menu, const QString& name) {
        QAction* item = menu->addSeparator();
        item->setObjectName(name);
        item->setData(0);
    };
    const auto addSubmenu = [](QMenu* menu, const QString& caption, const QString& name) {
        QMenu* sub = menu->addMenu(caption);
        sub->setObjectName(name);
        sub->menuAction()->setObjectName(name);
        sub->menuAction()->setData(0);
        return sub;
    };
    const QString today = QStringLiteral("今日");

    FMonthMenu->clear();
    QAction* monthToday = addItem(FMonthMenu, today, QStringLiteral("MenuMonth_ToDay"), 0);
    connect(monthToday, &QAction::triggered, this, [this] { TodayClick(); });
    FMonthMenu->setDefaultAction(monthToday);
    addSeparator(FMonthMenu, QStringLiteral("MenuMonth_ToDay_"));
    const QLocale locale = ProgramLocale();
    for (int m = 1; m <= 12; ++m) {
        QAction* item = addItem(FMonthMenu, locale.monthName(m, QLocale::LongFormat),
                                QStringLiteral("MenuMonth_%1").arg(m - 1), m);
        connect(item, &QAction::triggered, this, [this, item] { MonthMenuClick(item); });
    }

    FYearMenu->clear();
    QAction* yearToday = addItem(FYearMenu, today, QStringLiteral("MenuYear_ToDay"), 0);
    connect(yearToday, &QAction::triggered, this, [this] { TodayClick(); });
    FYearMenu->setDefaultAction(yearToday);
    addSeparator(FYearMenu, QStringLiteral("MenuYear_ToDay_1"));
    QMenu* history = addSubmenu(FYearMenu, QStringLiteral("历史日期"), QStringLiteral("MenuYear_History"));
    addSeparator(FYearMenu, QStringLiteral("MenuYear_ToDay_2"));

    const auto addYear = [&](QMenu* menu, int year, const QString& prefix) {
        QAction* item = addItem(menu, QString::number(year), prefix + QString::number(year), year);
        connect(item, &QAction::triggered, this, [this, item] { YearMenuClick(item); });
    };
    // Centuries "0" .. "1800", each offering its years 10, 20, .. 100.
    for (int k = 0; k <= 18; ++k) {
        QMenu* century = addSubmenu(history, QString::number(k * 100),
                                    QStringLiteral("MenuYear_History_%1").arg(k * 100 + 10));
        for (int year = k * 100 + 10; year <= k * 100 + 100; year += 10)
            addYear(century, year, QStringLiteral("MenuYear_History_"));
    }
    // Decades 1900 .. 2090, each offering its ten years.
    for (int decade = 1900; decade <= 2090; decade += 10) {
        QMenu* sub = addSubmenu(FYearMenu, QString::number(decade), QStringLiteral("MenuYear_%1").arg(decade));
        for (int year = decade; year <= decade + 9; ++year)
            addYear(sub, year, QStringLiteral("MenuYear_"));
    }

    // Both menus end with the look-up of a lunar date (a birthday, say).
    for (auto [menu, prefix] : {std::pair{FMonthMenu, QStringLiteral("MenuMonth_")},
                                std::pair{FYearMenu, QStringLiteral("MenuYear_")}}) {
        addSeparator(menu, prefix + QStringLiteral("LunarLookUp_"));
        QAction* item = addItem(menu, QStringLiteral("农历查询…"), prefix + QStringLiteral("LunarLookUp"), 0);
        connect(item, &QAction::triggered, this, [this] { LunarLookUpClick(); });
    }
}

void TChnCalendar::LunarLookUpClick()
{
    // Opens on the lunar date of the selected day.
    bool isLeap = false;
    int lDay = 1, lMonth = 1, lYear = 1;
    lunar::DateToLunar(FDateTime, isLeap, lDay, lMonth, lYear);
    LunarLookUpDlg dialog(lYear, lMonth, isLeap, lDay, this);
    double date = 0;
    if (dialog.exec() == QDialog::Accepted && dialog.SelectedDate(date))
        SetDateTime(date);
}

void TChnCalendar::SetTitleFocus(bool reachable)
{
    for (QWidget* part : std::initializer_list<QWidget*>{FMonthLabel, FYearLabel, FTodayLabel})
        part->setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
}

void TChnCalendar::OpenMenuBelow(QMenu* menu, QWidget* label)
{
    menu->popup(label->mapToGlobal(QPoint(0, label->height())));
    // The keyboard starts on the first item, "今日".
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().first());
}

void TChnCalendar::MonthLabelClick()
{
    FMonthMenu->popup(QCursor::pos());
}

void TChnCalendar::YearLabelClick()
{
    FYearMenu->popup(QCursor::pos());
}

void TChnCalendar::MonthMenuClick(QAction* item)
{
    FMonthUpDown->SetPosition(item->data().toInt());
    MonthUpDownClick();
}

void TChnCalendar::YearMenuClick(QAction* item)
{
    FYearUpDown->SetPosition(item->data().toInt());
    YearUpDownClick();
}

// ---- Navigation -----------------------------------------------------------

void TChnCalendar::TodayClick()
{
    SetDateTime(Now());
}

void TChnCalendar::ShowDateOfUpDowns()
{
    int y = 0, m = 0, d = 0;
    if (!lunar::DecodeDate(FDateTime, y, m, d))
        return;
    FYearUpDown->SetPosition(y);
    FMonthUpDown->SetPosition(m);
}

void TChnCalendar::MonthUpDownClick()
{
    int y = 0, m = 0, d = 0;
    if (!lunar::DecodeDate(FDateTime, y, m, d))
        return;
    // Positions 0 and 13 step into the previous or next year.
    const int p = FMonthUpDown->Position();
    if (p == 13) {
        ++y;
        FYearUpDown->SetPosition(y);
        FMonthUpDown->SetPosition(1);
    } else if (p == 0) {
        --y;
        FYearUpDown->SetPosition(y);
        FMonthUpDown->SetPosition(12);
    }
    m = FMonthUpDown->Position();
    if (y < YearMin || y > YearMax) {
        // The date stays; so do the up-downs, or the next step would start
        // from a month the calendar does not show.
        ShowDateOfUpDowns();
        return;
    }
    d = std::min(d, lunar::GregorianMonthDays(y, m)); // 31 March stepped on gives 30 April
    double date = 0;
    if (lunar::EncodeDate(y, m, d, date))
        SetDateTime(date);
}

void TChnCalendar::YearUpDownClick()
{
    int y = 0, m = 0, d = 0;
    if (!lunar::DecodeDate(FDateTime, y, m, d))
        return;
    y = FYearUpDown->Position();
    d = std::min(d, lunar::GregorianMonthDays(y, m)); // 29 February stepped to a common year gives 28 February
    double date = 0;
    if (d > 0 && lunar::EncodeDate(y, m, d, date))
        SetDateTime(date);
    else
        SetDateTime(Now());
}

} // namespace calendar
