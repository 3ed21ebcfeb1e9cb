/*
 * Edits the user's anniversaries in a dialog whose FList mirrors the file. Every add, change or
 * delete copies FList, edits the copy and hands it to Store, which writes the file and only on
 * success adopts the copy and rebuilds the list. The fields form a chain: the kind combo refills
 * the months, the month combo refills the days, picking a row loads its date into all fields, and
 * the name decides which buttons are enabled. A month item's data is the month number, negated for
 * a lunar leap month.
 */
#include "app/anniversary_dlg.h"

#include "lunar/anniversaries.h"
#include "lunar/chn_calendar_use.h"
#include "lunar/lunar_core.h"
#include "platform/user_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Passed to the name field's setMaxLength, so longer names cannot be typed at all.
constexpr int NameMaxLength = 40;

// Month and leap flag packed into a combo item's data: negative for a leap month.
int PackMonth(int month, bool leap)
{
    // For example the ordinary fourth month packs to 4 and the leap fourth month to -4; Gregorian
    // items store the plain month, and readers take std::abs for the month and the sign for the
    // leap flag.
    return leap ? -month : month;
}

// The date text and the name, joined by a full-width space.
QString RowText(const lunar::Anniversary& a)
{
    return QString::fromStdString(lunar::AnniversaryDateText(a)) + QStringLiteral("　") +
           QString::fromStdString(a.Name);
}

} // namespace

TAnniversaryDlg::TAnniversaryDlg(const QString& path, settings::AnniversaryList list, QWidget* parent)
    : QDialog(parent), FPath(path), FList(std::move(list))
{
    setObjectName(QStringLiteral("AnniversaryDlg"));
    setWindowTitle(QStringLiteral("纪念日"));

    lstDates = new QListWidget(this);
    lstDates->setObjectName(QStringLiteral("lstDates"));
    lstDates->setMinimumSize(260, 180);
    cmbKind = new QComboBox(this);
    cmbKind->setObjectName(QStringLiteral("cmbKind"));
    cmbKind->addItem(QStringLiteral("农历"), true);
    cmbKind->addItem(QStringLiteral("公历"), false);
    cmbMonth = new QComboBox(this);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    cmbMonth->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbMonth->setMaxVisibleItems(24);
    cmbDay = new QComboBox(this);
    cmbDay->setObjectName(QStringLiteral("cmbDay"));
    cmbDay->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbDay->setMaxVisibleItems(31);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(NameMaxLength);
    edtName->setPlaceholderText(QStringLiteral("例如：妈妈生日"));
    // These buttons are not auto-default, so Enter typed in the name field does not click one of
    // them.
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("添加"));
    btnChange = button("btnChange", QStringLiteral("修改"));
    btnDelete = button("btnDelete", QStringLiteral("删除"));
    btnClose = button("btnClose", QStringLiteral("关闭"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("历法"), this), 0, 0);
    fields->addWidget(cmbKind, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("月份"), this), 1, 0);
    fields->addWidget(cmbMonth, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("日期"), this), 2, 0);
    fields->addWidget(cmbDay, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("名称"), this), 3, 0);
    fields->addWidget(edtName, 3, 1);
    fields->setColumnStretch(1, 1);
    auto* edits = new QHBoxLayout;
    edits->addWidget(btnAdd);
    edits->addWidget(btnChange);
    edits->addWidget(btnDelete);
    edits->addStretch(1);
    edits->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstDates, 1);
    layout->addLayout(fields);
    auto* note = new QLabel(QStringLiteral("闰月的纪念日在没有该闰月的年份按同名的月份；"
                                           "小月没有三十时在廿九；2月29日在平年为2月28日。"),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #606060;"));
    layout->addWidget(note);
    layout->addLayout(edits);

    // Filled before the signals are connected; on this first fill the month combo is still empty,
    // which FillMonths reads as month 1.
    FillMonths();
    connect(cmbKind, &QComboBox::currentIndexChanged, this, [this] { FillMonths(); });
    connect(cmbMonth, &QComboBox::currentIndexChanged, this, [this] { FillDays(); });
    connect(lstDates, &QListWidget::currentRowChanged, this, [this] { ShowSelected(); });
    connect(edtName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(btnAdd, &QPushButton::clicked, this, &TAnniversaryDlg::btnAddClick);
    connect(btnChange, &QPushButton::clicked, this, &TAnniversaryDlg::btnChangeClick);
    connect(btnDelete, &QPushButton::clicked, this, &TAnniversaryDlg::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Shows the first date in the fields when there is one; with an empty list no row is selected
    // and only the buttons are updated.
    FillList(FList.Count() > 0 ? 0 : -1);
}

void TAnniversaryDlg::FillMonths()
{
    // The previous month and leap flag are read before the items are cleared so the choice
    // survives a switch of kind; on the first call the empty combo's data reads 0 and std::max
    // below makes it month 1.
    const bool lunarDate = cmbKind->currentData().toBool();
    const int month = std::abs(cmbMonth->currentData().toInt());
    const bool leap = cmbMonth->currentData().toInt() < 0;
    // Blocked so clearing and refilling does not call FillDays at each index change; FillDays runs
    // once at the end instead.
    const QSignalBlocker block(cmbMonth);
    cmbMonth->clear();
    for (int m = 1; m <= 12; ++m) {
        if (!lunarDate) {
            cmbMonth->addItem(QStringLiteral("%1月").arg(m), m);
            continue;
        }
        cmbMonth->addItem(QString::fromStdString(lunar::CnMonthFullName(m, false)), PackMonth(m, false));
        cmbMonth->addItem(QString::fromStdString(lunar::CnMonthFullName(m, true)), PackMonth(m, true));
    }
    // A leap month is looked up only while the kind is lunar: 闰四月 switched to 公历 selects 4月, and
    // switching back selects 四月, since the Gregorian item carried no sign; a month not found falls
    // to index 0.
    const int at = cmbMonth->findData(PackMonth(std::max(month, 1), leap && lunarDate));
    cmbMonth->setCurrentIndex(std::max(at, 0));
    FillDays();
}

void TAnniversaryDlg::FillDays()
{
    const bool lunarDate = cmbKind->currentData().toBool();
    const int month = std::abs(cmbMonth->currentData().toInt());
    // The day already chosen is kept, clamped to the new month's last day: 31日 with 4月 chosen
    // gives 30日; on the first fill the empty combo reads 0 and becomes day 1.
    const int day = std::max(cmbDay->currentData().toInt(), 1);
    // A lunar month has up to 30 days; a Gregorian one its days in a leap year.
    const int last = lunarDate ? 30 : lunar::GregorianMonthDays(2000, month);
    const QSignalBlocker block(cmbDay);
    cmbDay->clear();
    for (int d = 1; d <= last; ++d)
        cmbDay->addItem(lunarDate ? QString::fromUtf8(lunar::CnDayName(d)) : QStringLiteral("%1日").arg(d), d);
    // The index is the day minus one, as the items run from day 1 upward.
    cmbDay->setCurrentIndex(std::min(day, last) - 1);
}

void TAnniversaryDlg::FillList(int selected)
{
    // Signals are blocked while rebuilding so the row changes do not reach ShowSelected; it is
    // called once after the requested row is set, and a row of -1 leaves no selection and the
    // fields as they were.
    const QSignalBlocker block(lstDates);
    lstDates->clear();
    for (int i = 0; i < FList.Count(); ++i)
        lstDates->addItem(RowText(FList.At(i)));
    lstDates->setCurrentRow(selected);
    ShowSelected();
}

void TAnniversaryDlg::ShowSelected()
{
    // Fields are loaded only for a valid row; with none they keep their contents and only the
    // buttons follow.
    const int row = lstDates->currentRow();
    if (row >= 0 && row < FList.Count()) {
        const lunar::Anniversary& a = FList.At(row);
        // Index 0 is 农历 and 1 is 公历, as the constructor adds them; FillMonths is called directly
        // because the index signal fires only when the kind really changes.
        cmbKind->setCurrentIndex(a.Lunar ? 0 : 1);
        FillMonths();
        // Selecting the month fires the month combo's signal and refills the days before the
        // stored day is looked up, so a day such as 2月29日 or 三十 is present.
        cmbMonth->setCurrentIndex(cmbMonth->findData(a.Lunar ? PackMonth(a.Month, a.Leap) : a.Month));
        cmbDay->setCurrentIndex(cmbDay->findData(a.Day));
        // Setting the name fires textChanged, which updates the buttons as well.
        edtName->setText(QString::fromStdString(a.Name));
    }
    UpdateButtons();
}

void TAnniversaryDlg::UpdateButtons()
{
    const bool selected = lstDates->currentRow() >= 0;
    const bool named = !edtName->text().trimmed().isEmpty();
    // Adding needs only a usable name; changing needs a selected row too, and deleting needs only
    // a row.
    btnAdd->setEnabled(named);
    btnChange->setEnabled(selected && named);
    btnDelete->setEnabled(selected);
}

bool TAnniversaryDlg::FieldsDate(lunar::Anniversary& out)
{
    // The trimmed name is checked in its UTF-8 form; out is written only after the check passes,
    // so a refused name leaves it untouched.
    const QString name = edtName->text().trimmed();
    const std::string utf8 = name.toStdString();
    if (!lunar::IsAnniversaryName(utf8)) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("请填写名称（不能含有 #）。"));
        return false;
    }
    out.Lunar = cmbKind->currentData().toBool();
    out.Month = std::abs(cmbMonth->currentData().toInt());
    // The leap flag is kept only for lunar dates; Gregorian month data is never negative.
    out.Leap = out.Lunar && cmbMonth->currentData().toInt() < 0;
    out.Day = cmbDay->currentData().toInt();
    out.Name = utf8;
    return true;
}

bool TAnniversaryDlg::Store(const settings::AnniversaryList& changed, int selected)
{
    QString error;
    // The file is written before FList changes: on failure the message carries the writer's error
    // text and the dialog keeps the old list and selection.
    if (!settings::WriteAnniversaryList(FPath, changed, &error)) {
        platform::Dialogs().ShowMessage(this, QStringLiteral("无法保存纪念日：%1").arg(error));
        return false;
    }
    FList = changed;
    FillList(selected);
    return true;
}

void TAnniversaryDlg::btnAddClick()
{
    lunar::Anniversary a;
    if (!FieldsDate(a))
        return;
    settings::AnniversaryList changed = FList;
    changed.Add(a);
    // Selects row Count()-1 of the new list, its last row.
    Store(changed, changed.Count() - 1);
}

void TAnniversaryDlg::btnChangeClick()
{
    const int row = lstDates->currentRow();
    lunar::Anniversary a;
    // Does nothing without a valid row, and stops before copying when the fields are refused.
    if (row < 0 || row >= FList.Count() || !FieldsDate(a))
        return;
    settings::AnniversaryList changed = FList;
    changed.Replace(row, a);
    Store(changed, row);
}

void TAnniversaryDlg::btnDeleteClick()
{
    const int row = lstDates->currentRow();
    if (row < 0 || row >= FList.Count())
        return;
    if (!platform::Dialogs().Ask(this, QStringLiteral("删除纪念日“%1”？").arg(QString::fromStdString(FList.At(row).Name)),
                                 QStringLiteral("删除"), QStringLiteral("取消")))
        return;
    settings::AnniversaryList changed = FList;
    changed.Remove(row);
    // The same index stays selected when it still exists, otherwise the new last row: deleting row
    // 2 of three selects row 1, and deleting the only date gives -1 and no selection.
    Store(changed, std::min(row, changed.Count() - 1));
}
