// The WebDAV answers: any bytes read without a crash or a hang; what is read
// is either refused with a reason or a list of absolute paths.

#include "sync/dav_xml.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("https://dav.example.org/cal/alice/notes/"));
    const notesync::dav::Multistatus m = notesync::dav::ParseMultistatus(bytes, base);
    if (m.ok != m.error.isEmpty() || (!m.ok && !m.responses.isEmpty()))
        std::abort(); // a refusal says why and yields nothing
    for (const notesync::dav::Response& r : m.responses) {
        if (!r.href.startsWith(QLatin1Char('/')))
            std::abort();
        for (const QString& h : r.calendarHomeSet)
            if (!h.startsWith(QLatin1Char('/')))
                std::abort();
    }
    notesync::dav::ParseErrorConditions(bytes);
    return 0;
}
