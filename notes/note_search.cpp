#include "notes/note_search.h"

#include "lunar/chn_calendar_use.h"
#include "lunar/date_time.h"
#include "lunar/lunar_core.h"
#include "notes/note_store.h"
#include "notes/note_search_text.h"
#include "platform/rtf.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace notes {

namespace {

QDate DateOfDay(int day)
{
    return QDate(day / 10000, day / 100 % 100, day % 100);
}

bool HasAsciiLetter(const QString& s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

// What SQLite's lower() does: ASCII letters only.
QString AsciiLower(QString s)
{
    for (QChar& c : s)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return s;
}

SearchResult Failed(const QSqlQuery& q)
{
    SearchResult r;
    r.error = q.lastError().text();
    r.damaged = IsDamage(r.error);
    return r;
}

// Every note read and looked through: the way without NoteText.
SearchResult ScanNotes(const QSqlDatabase& db, const QString& query, int limit)
{
    SearchResult r;
    QSet<int> seen;
    QList<std::pair<int, QString>> found;
    r.ok = NoteStore(db).ForEachNote({}, {},
        [&](const QString& key, const QByteArray& data) {
            const int day = TextDayOfKey(key);
            if (day == 0 || seen.contains(day))
                return true;
            seen.insert(day);
            QString text = platform::NotePlainText(data);
            if (text.contains(query, Qt::CaseInsensitive))
                found.append({day, std::move(text)});
            return true;
        },
        &r.error);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [day, text] : found) {
        if (limit >= 0 && r.hits.size() >= limit)
            break;
        if (DateOfDay(day).isValid())
            r.hits.append(MakeHit(DateOfDay(day), text, query));
    }
    return r;
}

// The texts holding a query of one or two characters, found without reading
// every text: the trigram index knows the texts where the query starts a run of
// three characters (its terms in the range [query, query with its last
// character's next)), NoteTail those where it stands in the last two
// characters. A query found in very many texts is left to the scan, which
// meets enough of them among the newest. False when the tables are missing or
// the query is too common.
bool ShortQueryDays(const QSqlDatabase& db, const QString& query, int limit, QList<int>& days)
{
    // Instances of the query read from the index before it counts as common.
    const int MaxInstances = limit < 0 ? 200000 : 20000;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("create virtual table if not exists temp.NoteFtsInstances "
                               "using fts5vocab(main, 'NoteFts', 'instance')"))
        || !q.exec(QStringLiteral("select 1 from sqlite_master where name = 'NoteTailLast1'")) || !q.next())
        return false;
    // The index folds letters as the trigram tokenizer does.
    const QString folded = query.toLower();
    QList<uint> upper = folded.toUcs4();
    ++upper.back();
    bool ok = q.prepare(QStringLiteral("select doc from temp.NoteFtsInstances where term >= ? and term < ? limit ?"));
    if (!ok)
        return false;
    q.addBindValue(folded);
    q.addBindValue(QString::fromUcs4(reinterpret_cast<const char32_t*>(upper.constData()), upper.size()));
    q.addBindValue(MaxInstances);
    if (!q.exec())
        return false;
    QSet<int> found;
    int instances = 0;
    while (q.next()) {
        found.insert(q.value(0).toInt());
        ++instances;
    }
    if (q.lastError().isValid() || instances >= MaxInstances)
        return false;
    const QString lower = AsciiLower(query);
    if (lower.size() == 1 || (lower.size() == 2 && lower[0].isHighSurrogate())) {
        ok = q.prepare(QStringLiteral("select day from NoteTail where last1 = ? union all "
                                      "select day from NoteTail where last2 = ?"));
        q.addBindValue(lower);
        q.addBindValue(lower);
    } else {
        // Two characters, each one or two UTF-16 units.
        const qsizetype split = lower[0].isHighSurrogate() ? 2 : 1;
        ok = q.prepare(QStringLiteral("select day from NoteTail where last2 = ? and last1 = ?"));
        q.addBindValue(lower.left(split));
        q.addBindValue(lower.mid(split));
    }
    if (!ok || !q.exec())
        return false;
    while (q.next())
        found.insert(q.value(0).toInt());
    if (q.lastError().isValid())
        return false;
    days = found.values();
    std::sort(days.begin(), days.end(), std::greater<int>());
    return true;
}

} // namespace

QDate DateOfKey(const QString& key)
{
    const int day = TextDayOfKey(key);
    return day ? DateOfDay(day) : QDate();
}

NoteHit MakeHit(const QDate& day, const QString& text, const QString& query)
{
    constexpr int Before = 16; // characters kept before the match, about
    constexpr int Width = 60;  // characters of the excerpt, about
    NoteHit hit;
    hit.day = day;
    const qsizetype pos = query.isEmpty() ? -1 : text.indexOf(query, 0, Qt::CaseInsensitive);
    qsizetype start = 0;
    if (pos < 0) {
        // No match: the note's beginning, without the blank lines it may begin with.
        while (start < text.size() && text[start].isSpace())
            ++start;
    } else if (pos > Before) {
        start = pos - Before;
        // From a word's beginning when one is near.
        for (qsizetype i = start; i < pos; ++i) {
            if (text[i].isSpace()) {
                start = i + 1;
                break;
            }
        }
    }
    if (start < text.size() && text[start].isLowSurrogate())
        ++start;
    qsizetype end = std::min<qsizetype>(text.size(), std::max<qsizetype>(start + Width, pos + query.size() + 8));
    if (end < text.size() && text[end].isLowSurrogate())
        ++end;
    QString excerpt = text.mid(start, end - start);
    for (QChar& c : excerpt)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    const qsizetype keep = pos < 0 ? 0 : pos - start + query.size();
    while (excerpt.size() > keep && excerpt.back().isSpace())
        excerpt.chop(1);
    const QString prefix = pos >= 0 && start > 0 ? QStringLiteral("…") : QString();
    hit.excerpt = prefix + excerpt + (end < text.size() ? QStringLiteral("…") : QString());
    if (pos >= 0) {
        hit.matchStart = int(prefix.size() + pos - start);
        hit.matchLength = int(query.size());
    }
    return hit;
}

namespace {

// The search through the plain texts and their index.
SearchResult IndexedSearch(const QSqlDatabase& db, const QString& query, int limit)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok;
    if (query.toUcs4().size() >= 3) {
        // The trigram index finds a run of three characters and more, as one phrase.
        ok = q.prepare(QStringLiteral("select rowid, body from NoteFts where NoteFts match ? order by rowid desc limit ?"));
        q.addBindValue(QStringLiteral("\"%1\"").arg(QString(query).replace(QLatin1Char('"'), QLatin1String("\"\""))));
    } else if (QList<int> days; ShortQueryDays(db, query, limit, days)) {
        // The candidates' texts, newest first; each is checked, as the index
        // may lag behind a text saved a moment ago by another program.
        SearchResult r;
        r.ok = true;
        QString list;
        for (qsizetype at = 0; at < days.size() && (limit < 0 || r.hits.size() < limit);) {
            const qsizetype n = std::min<qsizetype>(days.size() - at, limit < 0 ? 2000 : std::max(limit, 64));
            list.clear();
            for (qsizetype i = at; i < at + n; ++i)
                list += (i > at ? QStringLiteral(",") : QString()) + QString::number(days[i]);
            at += n;
            if (!q.exec(QStringLiteral("select day, body from NoteText where day in (%1) order by day desc").arg(list)))
                return Failed(q);
            while (q.next() && (limit < 0 || r.hits.size() < limit)) {
                const QDate day = DateOfDay(q.value(0).toInt());
                const QString body = q.value(1).toString();
                if (day.isValid() && body.contains(query, Qt::CaseInsensitive))
                    r.hits.append(MakeHit(day, body, query));
            }
            if (q.lastError().isValid())
                return Failed(q);
            q.finish();
        }
        return r;
    } else if (HasAsciiLetter(query)) {
        ok = q.prepare(QStringLiteral("select day, body from NoteText where instr(lower(body), ?) > 0 "
                                      "order by day desc limit ?"));
        q.addBindValue(AsciiLower(query));
    } else {
        // Shorter than a trigram: the plain texts, newest first, stopping at the limit.
        ok = q.prepare(QStringLiteral("select day, body from NoteText where instr(body, ?) > 0 order by day desc limit ?"));
        q.addBindValue(query);
    }
    if (!ok)
        return Failed(q);
    q.addBindValue(limit);
    if (!q.exec())
        return Failed(q);
    SearchResult r;
    while (q.next()) {
        const QDate day = DateOfDay(q.value(0).toInt());
        if (day.isValid())
            r.hits.append(MakeHit(day, q.value(1).toString(), query));
    }
    if (q.lastError().isValid())
        return Failed(q);
    r.ok = true;
    return r;
}

} // namespace

SearchResult SearchNotes(const QSqlDatabase& db, const QString& rawQuery, int limit)
{
    const QString query = rawQuery.trimmed();
    if (query.isEmpty()) {
        SearchResult r;
        r.ok = true;
        return r;
    }
    if (!HasNoteText(db))
        return ScanNotes(db, query, limit);
    SearchResult r = IndexedSearch(db, query, limit);
    if (r.ok || !r.damaged)
        return r;
    // A damaged index (or plain-text table): the notes themselves still answer,
    // read one by one, while the index is built again.
    SearchResult scanned = ScanNotes(db, query, limit);
    scanned.damaged = true;
    if (!scanned.ok)
        scanned.error = r.error;
    return scanned;
}

SearchResult NotesOnThisDay(const QSqlDatabase& db, const QDate& day)
{
    SearchResult r;
    const NoteStore store(db);
    const QDate first = DateOfKey(store.FirstDayKey());
    r.ok = true;
    if (!first.isValid() || first >= day)
        return r;
    // The candidate days: the same month and day, and the same lunar date, of every earlier year.
    QList<QDate> days;
    for (int y = day.year() - 1; y >= first.year(); --y) {
        const QDate d(y, day.month(), day.day());
        if (d.isValid())
            days.append(d);
    }
    bool isLeap = false;
    int lDay = 0, lMonth = 0, lYear = 0;
    if (lunar::SolarToLunar(day.year(), day.month(), day.day(), isLeap, lDay, lMonth, lYear)) {
        for (int ly = lYear - 1; ly >= first.year() - 1 && ly >= 1; --ly) {
            double dt = 0;
            int y = 0, m = 0, d = 0;
            if (lunar::LunarDateToDay(ly, lMonth, lDay, isLeap, dt) && lunar::DecodeDate(dt, y, m, d)) {
                const QDate date(y, m, d);
                if (date < day && date >= first && !days.contains(date))
                    days.append(date);
            }
        }
    }
    std::sort(days.begin(), days.end(), std::greater<QDate>());
    for (const QDate& d : days) {
        const NoteStore::LoadResult note = store.Load(NoteStore::DayKey(d));
        if (!note.ok) {
            r.ok = false;
            r.error = note.error;
            return r;
        }
        if (!note.found)
            continue;
        const QString text = platform::NotePlainText(note.data);
        if (platform::HasVisibleText(text))
            r.hits.append(MakeHit(d, text, {}));
    }
    return r;
}

} // namespace notes
