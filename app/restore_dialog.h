#pragma once
// "从备份恢复": the good backups of the note database, newest first, with the
// time each was made and its number of days with a note. Damaged backups are
// never listed. The backups are checked on a thread of their own while the
// window is open.

#include <QDialog>

class QLabel;
class QPushButton;
class QThread;
class QTreeWidget;

class TRestoreFrm : public QDialog {
    Q_OBJECT
public:
    TRestoreFrm(const QString& databasePath, QWidget* parent);
    ~TRestoreFrm() override;

    // The backup to restore, once the dialog was accepted.
    QString ChosenBackup() const { return FChosen; }

    QLabel* lblState = nullptr;
    QTreeWidget* lvBackups = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QStringList FPaths; // of the rows of lvBackups
    QString FChosen;
    QThread* FCheck = nullptr;
};
