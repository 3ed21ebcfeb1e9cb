#pragma once
// "导出记事": the format (iCalendar, HTML, Markdown, plain text), all notes or
// the days of a range, and the file to write.

#include "notes/note_export.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TExportFrm : public QDialog {
    Q_OBJECT
public:
    // The range starts as the month of the day selected in the calendar.
    TExportFrm(const QDate& selected, QWidget* parent);

    notes::ExportFormat Format() const;
    // The range as day keys; both empty for all notes.
    QString FromKey() const;
    QString ToKey() const;
    QString FilePath() const;

    QComboBox* cbFormat = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbRange = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QLineEdit* edtFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FollowFormat();
    void Validate();
};
