// A resource of the sync's collection as the server gives it: any bytes read
// without a crash or a hang; what is read names real days, and only a
// refusal comes with a reason.

#include "gui_init.h"

#include "notes/note_store.h"
#include "platform/rtf.h"
#include "sync/journal_mapping.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitGuiOnce();
    const notesync::ParsedResource r =
        notesync::ParseJournalResource(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (r.ok != r.error.isEmpty())
        std::abort();
    if (r.own && (!NoteStore::IsDayKey(r.day) || !r.foreign.isEmpty()))
        std::abort();
    if (!r.others.isEmpty() && (!r.own || !platform::NoteHasText(r.others)))
        std::abort();
    for (auto it = r.foreign.cbegin(); it != r.foreign.cend(); ++it)
        if (!NoteStore::IsDayKey(it.key()) || !platform::NoteHasText(it.value()))
            std::abort();
    return 0;
}
