/*
 * Reads the user's 休/班 file into the built-in table and finds the days of a month whose stored
 * note holds visible text.
 */
#include "app/calendar_marks.h"

#include "platform/rtf.h"
#include "settings/settings_files.h"

lunar::OffDays ReadOffDays(const QString& path)
{
    lunar::OffDays days;
    // The size limit is passed to the reader; an empty result adds nothing.
    if (const auto text = settings::ReadHolidaysFile(path, qsizetype(lunar::MaxUserFileBytes)))
        days.AddUserText(std::string_view(text->constData(), size_t(text->size())));
    return days;
}

bool NoteTextShown(const QString& plainText)
{
    return platform::HasVisibleText(plainText);
}

QSet<int> DaysWithNoteText(const QMap<int, QByteArray>& notes)
{
    QSet<int> days;
    for (auto it = notes.constBegin(); it != notes.constEnd(); ++it)
        if (platform::NoteHasText(it.value()))
            days.insert(it.key());
    return days;
}
