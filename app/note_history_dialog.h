#pragma once
// "记事历史": the earlier versions of one day's note, newest first, each with
// the time it was kept and why; the chosen one is shown beside the list and
// can be brought back.

#include "notes/note_history.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTextEdit;
class QTreeWidget;

class TNoteHistoryFrm : public QDialog {
    Q_OBJECT
public:
    TNoteHistoryFrm(const QString& dayTitle, const QList<notes::NoteVersion>& versions, QWidget* parent);

    // The id of the version to bring back, once the dialog was accepted.
    qint64 ChosenVersion() const { return FChosen; }

    QLabel* lblTitle = nullptr;
    QTreeWidget* lvVersions = nullptr;
    QTextEdit* rdtPreview = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void ShowVersion();

    QList<notes::NoteVersion> FVersions;
    qint64 FChosen = 0;
};
