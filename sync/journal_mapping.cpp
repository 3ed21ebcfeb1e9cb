/*
 * Converts between a day's note and the iCalendar resource stored for it. JournalResource writes
 * one VJOURNAL for a day key and adds a hash of its DESCRIPTION text. ParseJournalResource reads a
 * downloaded resource back and tells the journal of our own UID pattern apart from journals
 * written elsewhere. For our journal, OwnNote uses the embedded RTF only while the stored hash
 * still matches the DESCRIPTION, so plain text edited by another client wins over a stale RTF.
 */
#include "sync/journal_mapping.h"

#include "notes/note_export.h"
#include "notes/note_formats.h"
#include "notes/note_ical.h"
#include "notes/note_journal.h"
#include "notes/note_search_text.h"
#include "notes/note_store.h"
#include "platform/clock.h"
#include "platform/rtf.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringDecoder>

namespace notesync {

namespace {

QString Description(icalcomponent* j)
{
    // Missing DESCRIPTION property or text gives an empty string.
    icalproperty* p = notes::FindProperty(j, ICAL_DESCRIPTION_PROPERTY);
    const char* text = p ? icalproperty_get_description(p) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

// The note of one of our own journals: the RTF while its hash matches the
// DESCRIPTION, else the DESCRIPTION as plain text.
QByteArray OwnNote(icalcomponent* j)
{
    icalproperty* rtf = notes::FindProperty(j, ICAL_X_PROPERTY, notes::RtfProperty);
    icalproperty* hash = notes::FindProperty(j, ICAL_X_PROPERTY, TextHashProperty);
    if (!rtf || !hash)
        return notes::JournalNote(j); // written by an older build or by hand
    const QString description = Description(j);
    // The hash is recomputed from the current DESCRIPTION; a mismatch means the text changed after
    // writing, so the note is rebuilt from DESCRIPTION.
    if (notes::XValue(hash).trimmed().toLatin1() == TextHash(description)) {
        const QByteArray bytes = QByteArray::fromBase64(notes::XValue(rtf).toLatin1());
        // An RTF without text, like a description without visible text, gives an empty note.
        return platform::NoteHasText(bytes) ? bytes : QByteArray();
    }
    return platform::HasVisibleText(description) ? notes::NoteFromPlainText(description) : QByteArray();
}

ParsedResource Refused(const QString& error)
{
    ParsedResource r;
    r.error = error;
    return r;
}

} // namespace

QByteArray TextHash(const QString& plainText)
{
    // Hashes the comparable form of the text and prints it as 16 lower-case hex digits padded with
    // zeros, e.g. 0xabc gives "0000000000000abc".
    const quint64 h = quint64(notes::NoteDataHash(notes::ComparableText(plainText).toUtf8()));
    return QByteArray::number(h, 16).rightJustified(16, '0');
}

QByteArray NoteTextHash(const QByteArray& note)
{
    return TextHash(platform::NotePlainText(note));
}

QString JournalFileName(const QString& dayKey)
{
    return dayKey + QStringLiteral(".ics");
}

QString DayOfUid(const QString& uid)
{
    // Only a UID made of "note-", exactly eight digits and the fixed suffix matches, and its
    // digits are returned as the day key; any other UID gives an empty string.
    static const QRegularExpression own(QStringLiteral("^note-(\\d{8})@dorvel-calendar$"));
    const QRegularExpressionMatch m = own.match(uid);
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray JournalResource(const QString& dayKey, const QByteArray& note)
{
    const QDateTime now = platform::Now().toUTC();
    const icaltimetype stamp =
        icaltime_from_timet_with_zone(now.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    notes::ical::Component cal(icalcomponent_new_vcalendar());
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Dorvel//dorvel-calendar//ZH"));
    notes::ical::Component journal = notes::MakeJournal(dayKey, note, stamp);
    // The hash is taken from the DESCRIPTION that MakeJournal actually wrote, so OwnNote later
    // compares against the same text.
    icalproperty* hash = icalproperty_new_x(TextHash(Description(journal.get())).constData());
    icalproperty_set_x_name(hash, TextHashProperty);
    icalcomponent_add_property(journal.get(), hash);
    icalcomponent_add_component(cal.get(), journal.release());
    const notes::ical::String text(icalcomponent_as_ical_string_r(cal.get()));
    return QByteArray(text.get());
}

ParsedResource ParseJournalResource(const QByteArray& ics)
{
    // Decoding only checks the bytes. Invalid UTF-8 or an embedded NUL is refused before libical
    // reads the data as a C string, which would end at the first NUL.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8.decode(ics));
    if (utf8.hasError() || ics.contains('\0'))
        return Refused(QStringLiteral("不是 UTF-8 编码的 iCalendar"));
    notes::ical::Component root(icalparser_parse_string(ics.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return Refused(QStringLiteral("不是 iCalendar 日历"));
    ParsedResource r;
    const auto join = [](QByteArray& text, const QByteArray& note) {
        text = text.isEmpty() ? note : notes::JoinNotes(text, {}, note);
    };
    for (icalcomponent* j = icalcomponent_get_first_component(root.get(), ICAL_VJOURNAL_COMPONENT); j;
         j = icalcomponent_get_next_component(root.get(), ICAL_VJOURNAL_COMPONENT)) {
        const char* uid = icalcomponent_get_uid(j);
        const QString ownDay = DayOfUid(uid ? QString::fromUtf8(uid) : QString());
        // Only the first journal with our UID counts as ours; any later one is treated like a
        // foreign journal.
        if (!ownDay.isEmpty() && !r.own) {
            // Ours: the resource is the day of the UID.
            r.own = true;
            r.day = ownDay;
            r.note = OwnNote(j);
            continue;
        }
        const QByteArray note = notes::JournalNote(j);
        const bool hasText = platform::NoteHasText(note);
        if (hasText)
            join(r.others, note);
        const QDate day = notes::JournalDay(j);
        // A journal with no valid date in years 1 to 9999 still adds to others but not to foreign,
        // and does not make the result ok.
        if (!day.isValid() || day.year() < 1 || day.year() > 9999)
            continue;
        r.ok = true;
        if (hasText)
            join(r.foreign[NoteStore::DayKey(day)], note);
    }
    if (r.own) {
        // The other journals go with our day, not with days of their own.
        r.ok = true;
        r.foreign.clear();
    } else {
        // Without our journal, others is dropped, and foreign keeps each dated note under its day
        // key, joined when several share a day.
        r.others.clear();
    }
    if (!r.ok)
        r.error = QStringLiteral("没有带日期的记事（VJOURNAL）");
    return r;
}

} // namespace notesync
