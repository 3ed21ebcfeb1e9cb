/*
 * Builds the lunar lookup dialog and keeps its three pickers consistent: the year drives the month
 * list, the month drives the day list, and every change refreshes the year name and the Gregorian
 * label. Each month item stores its month number with the sign marking a leap month, which MonthNo
 * and MonthIsLeap unpack from the current item. FillMonths and FillDays rebuild their lists under
 * signal blockers and then select the entry nearest the one asked for. SelectedDate converts the
 * current picks through lunar::LunarDateToDay, and OK is enabled only while that conversion and
 * decoding the result both succeed.
 */
#include "calendar/lunar_look_up_dlg.h"

#include "calendar/cal_paint.h"
#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace calendar {

namespace {

// These bounds set the spin box range and clamp the year given to the constructor.
constexpr int FirstYear = 1;
constexpr int LastYear = 2100;

// Month and leap flag packed into a combo item's data: negative for a leap month.
int PackMonth(int month, bool leap)
{
    // Example: a leap fourth month packs to -4 and the ordinary fourth month to 4; std::abs
    // recovers 4 either way.
    return leap ? -month : month;
}

} // namespace

LunarLookUpDlg::LunarLookUpDlg(int LYear, int LMonth, bool IsLeap, int LDay, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LunarLookUpDlg"));
    setWindowTitle(QStringLiteral("农历查询"));

    spnYear = new QSpinBox(this);
    spnYear->setObjectName(QStringLiteral("spnYear"));
    spnYear->setRange(FirstYear, LastYear);
    // A year outside the range is moved to its nearest end, e.g. 0 becomes 1.
    spnYear->setValue(std::clamp(LYear, FirstYear, LastYear));
    spnYear->setAccelerated(true);
    cmbMonth = new QComboBox(this);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    cmbDay = new QComboBox(this);
    cmbDay->setObjectName(QStringLiteral("cmbDay"));
    // Wide enough for the longest names (闰十一月, 三十) in any font.
    cmbMonth->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbDay->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblYearName = new QLabel(this);
    lblYearName->setObjectName(QStringLiteral("lblYearName"));
    lblSolar = new QLabel(this);
    lblSolar->setObjectName(QStringLiteral("lblSolar"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("农历年"), this), 0, 0);
    fields->addWidget(spnYear, 0, 1);
    fields->addWidget(lblYearName, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("月份"), this), 1, 0);
    fields->addWidget(cmbMonth, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("日期"), this), 2, 0);
    fields->addWidget(cmbDay, 2, 1);
    fields->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lblSolar);
    layout->addLayout(buttons);

    // The order matters: FillDays reads the month FillMonths has just selected, and ShowSolarDate
    // reads both lists.
    FillMonths(LMonth, IsLeap);
    FillDays(LDay);
    ShowSolarDate();

    // MonthNo() and MonthIsLeap() are evaluated as arguments before FillMonths clears the list, so
    // the old month is carried over.
    connect(spnYear, &QSpinBox::valueChanged, this, [this] {
        // The same month and day where the new year has them.
        const int day = cmbDay->currentIndex() + 1;
        FillMonths(MonthNo(), MonthIsLeap());
        FillDays(day);
        ShowSolarDate();
    });
    connect(cmbMonth, &QComboBox::currentIndexChanged, this, [this] {
        // Keeps the day number where possible: day 30 moved into a 29-day month becomes 29 through
        // FillDays' clamp.
        FillDays(cmbDay->currentIndex() + 1);
        ShowSolarDate();
    });
    connect(cmbDay, &QComboBox::currentIndexChanged, this, [this] { ShowSolarDate(); });
    connect(btnOk, &QPushButton::clicked, this, &LunarLookUpDlg::accept);
    connect(btnCancel, &QPushButton::clicked, this, &LunarLookUpDlg::reject);
}

int LunarLookUpDlg::MonthNo() const
{
    return std::abs(cmbMonth->currentData().toInt());
}

bool LunarLookUpDlg::MonthIsLeap() const
{
    return cmbMonth->currentData().toInt() < 0;
}

void LunarLookUpDlg::FillMonths(int LMonth, bool IsLeap)
{
    const int year = spnYear->value();
    // Without the blocker, clear and addItem would fire currentIndexChanged and run FillDays
    // against a half-built list.
    const QSignalBlocker quiet(cmbMonth);
    cmbMonth->clear();
    // The inner loop adds the leap entry right after its ordinary month: with a leap month of 4
    // the list reads 四月, 闰四月, 五月.
    const int leap = lunar::LeapMonth(year);
    for (int m = 1; m <= 12; ++m) {
        for (const bool isLeap : {false, true}) {
            if (isLeap && leap != m)
                continue;
            // The last months of 2100 run past the calendar's last day.
            if (lunar::LunarMonthLength(year, m, isLeap) == 0)
                continue;
            cmbMonth->addItem(QString::fromUtf8(lunar::CnMonthFullName(m, isLeap)), PackMonth(m, isLeap));
        }
    }
    // The month asked for; its ordinary month when the year has no such leap
    // month; the last month when the year ends before it.
    int index = cmbMonth->findData(PackMonth(LMonth, IsLeap));
    // Example: a leap sixth month asked for in a year whose leap month is 4 fails the first lookup
    // and falls back to the ordinary sixth month.
    if (index < 0)
        index = cmbMonth->findData(PackMonth(LMonth, false));
    if (index < 0)
        index = LMonth < 1 ? 0 : cmbMonth->count() - 1;
    cmbMonth->setCurrentIndex(index);
}

void LunarLookUpDlg::FillDays(int LDay)
{
    const int length = lunar::LunarMonthLength(spnYear->value(), MonthNo(), MonthIsLeap());
    const QSignalBlocker quiet(cmbDay);
    cmbDay->clear();
    for (int d = 1; d <= length; ++d)
        cmbDay->addItem(QString::fromUtf8(lunar::CnDayName(d)), d);
    // std::max keeps the clamp range valid when length is 0; for LDay 30 and length 29 the index
    // is 28.
    cmbDay->setCurrentIndex(std::clamp(LDay, 1, std::max(1, length)) - 1);
}

bool LunarLookUpDlg::SelectedDate(double& Date) const
{
    // An index of -1 means an empty list, so no conversion is tried.
    if (cmbMonth->currentIndex() < 0 || cmbDay->currentIndex() < 0)
        return false;
    // The day is read from the item's data, which holds the day number itself.
    return lunar::LunarDateToDay(spnYear->value(), MonthNo(), cmbDay->currentData().toInt(), MonthIsLeap(), Date);
}

void LunarLookUpDlg::ShowSolarDate()
{
    const int year = spnYear->value();
    // The year name depends on the year alone, so it updates even when no valid date is picked.
    lblYearName->setText(QString::fromUtf8(lunar::GanZhiName(lunar::YearGanZhi(year))) +
                         QString::fromUtf8(lunar::AnimalName(lunar::YearAnimal(year))) + QStringLiteral("年"));
    double date = 0;
    int y = 0, m = 0, d = 0;
    if (SelectedDate(date) && lunar::DecodeDate(date, y, m, d)) {
        lblSolar->setText(QStringLiteral("公历 %1年%2月%3日 %4").arg(y).arg(m).arg(d)
                              .arg(WeekDayName(lunar::DayOfWeek(date), true)));
        btnOk->setEnabled(true);
    } else {
        lblSolar->setText(QStringLiteral("没有这一天"));
        // With no date there is nothing to accept, so OK stays disabled until a valid pick
        // returns.
        btnOk->setEnabled(false);
    }
}

void LunarLookUpDlg::accept()
{
    // The lists hold only dates that exist; should one still fail, say so and
    // stay open rather than move the calendar somewhere else.
    double date = 0;
    if (!SelectedDate(date)) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("所选的农历日期不存在，请重新选择。"));
        return;
    }
    QDialog::accept();
}

} // namespace calendar
