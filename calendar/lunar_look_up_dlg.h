#pragma once
// "农历查询": the small dialog behind the calendar's menu item "农历查询…". The
// user picks a lunar year, a month of that year (its leap month included) and
// a day of that month, sees the Gregorian day it falls on, and the calendar
// moves there. Only dates that exist can be picked: the month list holds the
// months of the chosen year, the day list the days of the chosen month.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace calendar {

class LunarLookUpDlg : public QDialog {
    Q_OBJECT
public:
    // Opens on the given lunar date; a date that does not exist becomes the
    // nearest one that does (year 1..2100, the month's last day).
    LunarLookUpDlg(int LYear, int LMonth, bool IsLeap, int LDay, QWidget* parent = nullptr);

    // The day picked, as a date-time at 00:00; false while there is none.
    bool SelectedDate(double& Date) const;

    // Controls, by the object names tests look for.
    QSpinBox* spnYear = nullptr;    // lunar year, 1..2100
    QComboBox* cmbMonth = nullptr;  // 正月 .. 腊月, with 闰X月 after its month
    QComboBox* cmbDay = nullptr;    // 初一 .. 廿九 or 三十
    QLabel* lblYearName = nullptr;  // 甲辰龙年
    QLabel* lblSolar = nullptr;     // the Gregorian day: 公历 2024年2月24日 星期六
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void accept() override;

private:
    void FillMonths(int LMonth, bool IsLeap);
    void FillDays(int LDay);
    void ShowSolarDate();
    int MonthNo() const;
    bool MonthIsLeap() const;
};

} // namespace calendar
