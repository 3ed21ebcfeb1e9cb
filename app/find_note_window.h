#pragma once
// The search window "查找记事": a field and, as the user types, the days whose
// note holds the text, newest first, each with its date, its lunar date and a
// line of the note with the match marked. With the field empty it lists the
// notes of earlier years on this day (往年今日). Enter or a double click shows
// the day in the calendar; Esc closes. Not modal: the main window stays usable.

#include "notes/note_search.h"

#include <QDate>
#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class QLineEdit;
class QTreeWidget;
namespace notes {
class NoteFinder;
}

class TFindNoteFrm : public QDialog {
    Q_OBJECT
public:
    // databasePath: the note database the searches read (on a connection of their own).
    TFindNoteFrm(const QString& databasePath, QWidget* parent);
    ~TFindNoteFrm() override;

    QLineEdit* edtFind = nullptr;
    QTreeWidget* lstFound = nullptr;
    QLabel* lblFound = nullptr;

    // Shows the window with its field selected and lists again.
    void Open();
    // Lists again what the field asks for (after a change of the notes).
    void Refresh();

    // Moves the calendar to a day.
    std::function<void(const QDate& day)> OnGoToDay;
    // The index is damaged and should be built again.
    std::function<void()> OnIndexDamaged;
    // A line about the index being built, or empty.
    void SetIndexState(const QString& text);

    // How long typing pauses before the search runs.
    static inline int DebounceMs = 150;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search();
    void ShowResult(int request, const notes::SearchResult& result);
    void GoToCurrent();
    void ShowStatus();

    notes::NoteFinder* FFinder = nullptr;
    QTimer FDebounce;
    int FRequest = 0;
    QString FQuery; // of the request in hand
    QString FStatus, FIndexState;
};
