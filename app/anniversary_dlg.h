#pragma once
// "纪念日": the dialog behind the settings menu's "纪念日…". It lists the user's
// own dates of data\anniversaries.ini and adds, changes and deletes them; each
// change is written to the file at once (whole, through a temporary file). The
// month list of a lunar date holds the leap months too (闰四月: the date falls
// on the ordinary month in a year without it); the day list holds only the
// days the month can have.

#include "settings/anniversaries_file.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TAnniversaryDlg : public QDialog {
    Q_OBJECT
public:
    // Works on the file at path, read as list; parent is the main window.
    TAnniversaryDlg(const QString& path, settings::AnniversaryList list, QWidget* parent = nullptr);

    // The list as the file now holds it.
    const settings::AnniversaryList& List() const { return FList; }

    // Controls, by the object names tests look for.
    QListWidget* lstDates = nullptr;  // one row per date: "农历八月初六　妈妈生日"
    QComboBox* cmbKind = nullptr;     // 农历, 公历
    QComboBox* cmbMonth = nullptr;    // 正月, 闰正月 .. 腊月, 闰十二月; or 1月 .. 12月
    QComboBox* cmbDay = nullptr;      // 初一 .. 三十; or 1日 .. the month's last
    QLineEdit* edtName = nullptr;
    QPushButton* btnAdd = nullptr;    // "添加"
    QPushButton* btnChange = nullptr; // "修改": the selected row takes the fields
    QPushButton* btnDelete = nullptr; // "删除"
    QPushButton* btnClose = nullptr;  // "关闭"

    void btnAddClick();
    void btnChangeClick();
    void btnDeleteClick();

private:
    void FillMonths();
    void FillDays();
    void FillList(int selected);
    void ShowSelected();
    void UpdateButtons();
    // The date the fields describe; false (with a message) when the name is not usable.
    bool FieldsDate(lunar::Anniversary& out);
    // Writes the changed list; on failure says why and keeps the old one.
    bool Store(const settings::AnniversaryList& changed, int selected);

    QString FPath;
    settings::AnniversaryList FList;
};
