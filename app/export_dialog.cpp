/*
 * Builds the export dialog and reports its choices through Format, FromKey, ToKey and FilePath; it
 * writes no file itself. The format combo's items follow the order of Formats, so an index maps
 * straight to a format, and each change of format rewrites the file's suffix. Validate runs on
 * every change of the choice, dates or path and enables export only for a non-empty path and, with
 * a range, a start not after the end.
 */
#include "app/export_dialog.h"

#include "notes/note_store.h"
#include "platform/fonts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

struct FormatChoice {
    notes::ExportFormat format;
    const char* caption;
};
const FormatChoice Formats[] = {
    {notes::ExportFormat::Ics, "iCalendar 日历文件 (.ics)"},
    {notes::ExportFormat::Html, "网页 (.html)"},
    {notes::ExportFormat::Markdown, "Markdown (.md)"},
    {notes::ExportFormat::Text, "纯文本 (.txt)"},
};

QDateEdit* MakeDateEdit(QWidget* parent, const char* name, const QString& accessible, const QDate& date)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessible);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setDateRange(QDate(1, 1, 1), QDate(2100, 12, 31));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

TExportFrm::TExportFrm(const QDate& selected, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportFrm"));
    setFont(platform::WithChineseFallback(font()));
    setWindowTitle(QStringLiteral("导出记事"));

    cbFormat = new QComboBox(this);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    cbFormat->setAccessibleName(QStringLiteral("格式"));
    for (const FormatChoice& f : Formats)
        cbFormat->addItem(QString::fromUtf8(f.caption));

    rbAll = new QRadioButton(QStringLiteral("全部记事"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setChecked(true);
    rbRange = new QRadioButton(QStringLiteral("日期范围"), this);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    const QDate first(selected.year(), selected.month(), 1);
    dtFrom = MakeDateEdit(this, "dtFrom", QStringLiteral("开始日期"), first);
    // The end is the month's last day, the first of the next month minus one day, so a February in
    // a leap year ends on the 29th.
    dtTo = MakeDateEdit(this, "dtTo", QStringLiteral("结束日期"), first.addMonths(1).addDays(-1));

    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setAccessibleName(QStringLiteral("导出到文件"));
    // Falls back to the home folder when the documents location is unknown or not an existing
    // folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    edtFile->setText(QDir(folder).filePath(QStringLiteral("Dorvel记事.ics")));
    btnBrowse = new QPushButton(QStringLiteral("浏览…"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));

    btnExport = new QPushButton(QStringLiteral("导出"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* range = new QHBoxLayout;
    range->addWidget(rbRange);
    range->addWidget(dtFrom);
    range->addWidget(new QLabel(QStringLiteral("至"), this));
    range->addWidget(dtTo);
    range->addStretch();
    auto* file = new QHBoxLayout;
    file->addWidget(edtFile, 1);
    file->addWidget(btnBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("格式："), cbFormat);
    form->addRow(QStringLiteral("记事："), rbAll);
    form->addRow(QString(), range);
    form->addRow(QStringLiteral("文件："), file);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExport);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Widened by 80 pixels beyond the layout's size hint.
    resize(sizeHint().width() + 80, sizeHint().height());

    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TExportFrm::FollowFormat);
    for (QRadioButton* rb : {rbAll, rbRange})
        connect(rb, &QRadioButton::toggled, this, &TExportFrm::Validate);
    for (QDateEdit* d : {dtFrom, dtTo})
        connect(d, &QDateEdit::dateChanged, this, &TExportFrm::Validate);
    connect(edtFile, &QLineEdit::textChanged, this, &TExportFrm::Validate);
    // The save dialog starts at the current path and filters by the chosen format's suffix;
    // cancelling returns an empty path and leaves the field as it was.
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString suffix = notes::ExportSuffix(Format());
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出到"), edtFile->text(),
                                                          QStringLiteral("*.%1").arg(suffix));
        if (!path.isEmpty())
            edtFile->setText(path);
    });
    connect(btnExport, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Run once so the date edits start disabled with 全部记事 checked.
    Validate();
}

notes::ExportFormat TExportFrm::Format() const
{
    // qBound keeps the index inside Formats: a current index of -1 maps to the first entry.
    return Formats[qBound(0, cbFormat->currentIndex(), int(std::size(Formats)) - 1)].format;
}

QString TExportFrm::FromKey() const
{
    // The date edits' values are ignored while 全部记事 is checked.
    return rbRange->isChecked() ? NoteStore::DayKey(dtFrom->date()) : QString();
}

QString TExportFrm::ToKey() const
{
    return rbRange->isChecked() ? NoteStore::DayKey(dtTo->date()) : QString();
}

QString TExportFrm::FilePath() const
{
    return edtFile->text().trimmed();
}

void TExportFrm::FollowFormat()
{
    // The file keeps its name and folder and takes the format's suffix.
    const QFileInfo file(FilePath());
    // Only the last suffix is replaced, so a.b.txt becomes a.b.ics; a path with no base name, such
    // as a folder ending in a slash, takes the default name.
    const QString name = file.completeBaseName().isEmpty() ? QStringLiteral("Dorvel记事") : file.completeBaseName();
    edtFile->setText(QDir(file.path()).filePath(name + QLatin1Char('.') + notes::ExportSuffix(Format())));
}

void TExportFrm::Validate()
{
    dtFrom->setEnabled(rbRange->isChecked());
    dtTo->setEnabled(rbRange->isChecked());
    // For example a range from the 10th to the 9th disables export until one of the dates moves.
    btnExport->setEnabled(!FilePath().isEmpty() && (!rbRange->isChecked() || dtFrom->date() <= dtTo->date()));
}
