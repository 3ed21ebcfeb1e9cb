// The main window's side of the search: the search window "查找记事", and the
// building of the search texts of notes that lack them, with its quiet line in
// the date label.

#include "app/main_window.h"

#include "app/find_note_window.h"
#include "calendar/calendar_clock.h"
#include "calendar/chn_calendar_picker.h"
#include "notes/note_indexer.h"
#include "notes/note_search_text.h"
#include "platform/program_dir.h"
#include "settings/program_files.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

namespace {

qint64 NowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

void TMainFrm::N_FindNoteClick()
{
    if (!FindNoteFrm) {
        FindNoteFrm = new TFindNoteFrm(platform::ResolvePath(settings::NoteDatabase), this);
        FindNoteFrm->OnGoToDay = [this](const QDate& day) { GoToDay(day); };
        FindNoteFrm->OnIndexDamaged = [this] {
            if (!FIndexRebuilt) {
                FIndexRebuilt = true;
                StartNoteIndexing(true);
            }
        };
        FindNoteFrm->SetIndexState(FIndexState);
    }
    FindNoteFrm->Open();
}

void TMainFrm::GoToDay(const QDate& day)
{
    // The calendar's change event loads the day's note, storing the one in hand first.
    chnRili->SetDateTime(calendar::ToDateTimeValue(QDateTime(day, QTime(0, 0))));
}

void TMainFrm::StartNoteIndexing(bool rebuild)
{
    if (!FNoteIndexing) {
        FNoteIndexing = new notes::NoteIndexing(platform::ResolvePath(settings::NoteDatabase), this);
        connect(FNoteIndexing, &notes::NoteIndexing::Progress, this, &TMainFrm::ShowIndexProgress);
        connect(FNoteIndexing, &notes::NoteIndexing::Finished, this, &TMainFrm::IndexingFinished);
    }
    if (FNoteIndexing->Running())
        return;
    FIndexStartMs = NowMs();
    FIndexDone = 0;
    FIndexTotal = 1; // not known until the first report
    FNoteIndexing->Start(rebuild);
    // A run that takes over a second says how far it is.
    QTimer::singleShot(1000, this, [this] { ShowIndexProgress(-1, -1); });
}

void TMainFrm::ShowIndexProgress(int done, int total)
{
    if (done >= 0) {
        FIndexDone = done;
        FIndexTotal = total;
    }
    if (!FNoteIndexing || !FNoteIndexing->Running() || NowMs() - FIndexStartMs < 1000 || FIndexDone >= FIndexTotal)
        return;
    const int percent = int(qint64(FIndexDone) * 100 / std::max(1, FIndexTotal));
    FIndexLine = QStringLiteral("正在建立记事索引 %1%").arg(percent);
    FIndexState = QStringLiteral("索引已建 %1%，较早的记事可能还找不到").arg(percent);
    ShowNoteSaveState();
    if (FindNoteFrm)
        FindNoteFrm->SetIndexState(FIndexState);
}

void TMainFrm::IndexingFinished(bool ok, const QString& error)
{
    const bool shown = !FIndexLine.isEmpty();
    FIndexLine.clear();
    FIndexState.clear();
    ShowNoteSaveState();
    if (FindNoteFrm) {
        FindNoteFrm->SetIndexState({});
        if (shown && FindNoteFrm->isVisible())
            FindNoteFrm->Refresh(); // the days indexed meanwhile
    }
    // A damaged index is built anew, once a run.
    if (!ok && notes::IsDamage(error) && !FIndexRebuilt) {
        FIndexRebuilt = true;
        StartNoteIndexing(true);
    }
}
