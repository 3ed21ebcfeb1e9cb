// The iCalendar import: any bytes read without a crash or a hang, and what is
// read is one usable note per day, in the order of the days.

#include "gui_init.h"

#include "notes/note_import.h"
#include "notes/note_store.h"
#include "platform/rtf.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitGuiOnce();
    const notes::IcsNotes r = notes::ReadIcsNotes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (r.ok != r.error.isEmpty())
        std::abort(); // a refusal always says why, and only a refusal does
    QString last;
    for (const notes::ImportedNote& note : r.notes) {
        if (!NoteStore::IsDayKey(note.key) || note.key <= last || !platform::NoteHasText(note.rtf))
            std::abort();
        last = note.key;
    }
    return 0;
}
