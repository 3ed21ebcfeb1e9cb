// The marks of the main window's calendar: 休/班 from the built-in table and
// data\holidays.ini, and a dot on each day of the shown month whose note holds
// text. The month's notes are read with one query when the calendar shows
// another month (notes still waiting to be stored count as they will be);
// after that every save moves the dot of its own day, from the editor's text,
// without a query.

#include "app/main_window.h"

#include "app/calendar_marks.h"
#include "app/data_module.h"
#include "notes/note_saver.h"
#include "notes/note_store.h"

#include "calendar/chn_calendar_picker.h"
#include "lunar/date_time.h"
#include "platform/program_dir.h"
#include "settings/program_files.h"

#include <QTextEdit>

void TMainFrm::LoadOffDays()
{
    chnRili->SetOffDays(ReadOffDays(platform::ResolvePath(settings::HolidaysFile)));
}

namespace {

// YYYYMM of the month the calendar shows; 0 when its date is no date.
int ShownMonth(const calendar::TChnCalendar& calendar)
{
    int y = 0, m = 0, d = 0;
    return lunar::DecodeDate(calendar.DateTime(), y, m, d) ? y * 100 + m : 0;
}

} // namespace

void TMainFrm::ShowNoteMarks()
{
    const int month = ShownMonth(*chnRili);
    if (month == FNoteMarksMonth)
        return; // the month's marks are there, kept up by the saves
    FNoteMarksMonth = 0;
    if (month == 0 || !DM || !DM->Connected())
        return;
    const NoteStore::MonthResult notes = FNoteSaver->LoadMonth(month / 100, month % 100);
    if (!notes.ok)
        return; // no marks this time; the next change of date asks again
    FNoteMarksMonth = month;
    chnRili->SetMarkedDays(DaysWithNoteText(notes.notes));
}

void TMainFrm::MarkNoteDay(const QString& key)
{
    // Only a day of the month whose marks the calendar shows: a note saved
    // under its own day just after the calendar moved on leaves them alone.
    if (!NoteStore::IsDayKey(key) || FNoteMarksMonth == 0 || key.left(6).toInt() != FNoteMarksMonth ||
        ShownMonth(*chnRili) != FNoteMarksMonth)
        return;
    const int day = key.mid(6).toInt();
    QSet<int> marked = chnRili->MarkedDays();
    if (NoteTextShown(rdtAbc->toPlainText()))
        marked.insert(day);
    else
        marked.remove(day);
    chnRili->SetMarkedDays(marked);
}
