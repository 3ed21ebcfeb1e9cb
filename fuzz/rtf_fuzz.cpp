// The note reader: any bytes load without a crash or a hang, what the writer
// makes of the result reads back to the same text, and the quick look for text
// (the calendar's note marks) agrees with the loaded document.

#include "gui_init.h"

#include "platform/rtf.h"

#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitGuiOnce();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    platform::LoadNoteDocument(bytes, doc);
    const QByteArray rtf = platform::WriteRtf(doc);
    QTextDocument back;
    platform::LoadNoteDocument(rtf, back);
    if (back.toRawText() != doc.toRawText())
        std::abort();
    // The quick look for text agrees with the loaded note.
    const QString text = doc.toPlainText();
    if (platform::NoteHasText(bytes) != std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); }))
        std::abort();
    return 0;
}
