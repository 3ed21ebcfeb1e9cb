// The search of the notes: which days a text finds, in which order, with which
// excerpt; the notes of earlier years on this day; a damaged index and a
// database without the search's tables.

#include "search_fixture.h"

#include "notes/note_connection.h"
#include "notes/note_indexer.h"
#include "notes/note_search.h"
#include "notes/note_search_text.h"

#include <QSqlQuery>
#include <QTest>

using Notes = QList<QPair<QString, QByteArray>>;
// Registers the list of key and note pairs with the meta-type system, which
// QTest::addColumn<Notes> and QFETCH need for a custom column type.
Q_DECLARE_METATYPE(Notes)

namespace {

// Turns the hits into yyyyMMdd keys in the order the search returned them, so a comparison also
// checks that order.
QStringList Days(const notes::SearchResult& r)
{
    QStringList days;
    for (const notes::NoteHit& h : r.hits)
        days.append(h.day.toString(QStringLiteral("yyyyMMdd")));
    return days;
}

} // namespace

class NoteSearchTest : public QObject {
    Q_OBJECT
private slots:
    void finds_data();
    void finds();
    void excerptMarksTheMatch();
    void emptiedNoteDropsOut();
    void onThisDay_data();
    void onThisDay();
    void damagedIndexIsBuiltAgain_data();
    void damagedIndexIsBuiltAgain();
    void withoutSearchTablesNotesStillSaveAndAreFound();
};

void NoteSearchTest::finds_data()
{
    QTest::addColumn<Notes>("notes");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");

    const Notes park = {{"20240301", RtfNote({"今天去公园散步"})},
                        {"20240305", RtfNote({"在家写代码"})},
                        {"20230301", RtfNote({"公园里的花开了"})},
                        {"20240310", RtfNote({"Remember the MEETING at 10"})},
                        {"20220101", RtfNote({"meeting notes"})}};
    // Both notes holding 园 are found, the 2024 one before the 2023 one.
    QTest::newRow("one Chinese character, newest first") << park << "园" << QStringList{"20240301", "20230301"};
    QTest::newRow("two Chinese characters") << park << "公园" << QStringList{"20240301", "20230301"};
    QTest::newRow("three Chinese characters") << park << "去公园" << QStringList{"20240301"};
    // Only the 2023 note holds all five characters; the 2024 one has 公园 but not 里的花.
    QTest::newRow("four and more") << park << "公园里的花" << QStringList{"20230301"};
    QTest::newRow("nothing") << park << "火车" << QStringList{};
    // Meeting matches MEETING in the 2024 note and meeting in the 2022 one.
    QTest::newRow("Latin word, either case") << park << "Meeting" << QStringList{"20240310", "20220101"};
    // The letters mb stand inside Remember, so only that note matches.
    QTest::newRow("two Latin letters, either case") << park << "MB" << QStringList{"20240310"};
    QTest::newRow("one Latin letter") << park << "X" << QStringList{};
    QTest::newRow("blanks at the ends dropped") << park << "  公园 " << QStringList{"20240301", "20230301"};
    // The inner blank is part of the query: the 2022 note has meeting but not the MEETING.
    QTest::newRow("a blank inside counts") << park << "the MEETING" << QStringList{"20240310"};

    const Notes paragraphs = {{"20240401", RtfNote({"早上买菜", "晚上做饭"})}};
    // 菜 closes the first paragraph, so a match is also found at the very end of a paragraph.
    QTest::newRow("each side of a paragraph break") << paragraphs << "菜" << QStringList{"20240401"};
    QTest::newRow("start of the second paragraph") << paragraphs << "晚上做" << QStringList{"20240401"};
    QTest::newRow("no match glued across the break") << paragraphs << "买菜晚上" << QStringList{};
    // The two paragraphs are not joined into one string: 菜晚 spans the break and matches nothing.
    QTest::newRow("two characters glued across the break") << paragraphs << "菜晚" << QStringList{};

    const Notes rtf = {
        // \uN with an ASCII fallback, as our writer and rich-edit controls write it.
        {"20240501", QByteArray("{\\rtf1\\ansi\\uc1 \\u20844?\\u22253? walk\\par}")},
        // GBK bytes of a Chinese rich-edit control: 公园 and 散步.
        {"20240502", QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                                "\\f0 \\'b9\\'ab\\'d4\\'b0\\'c9\\'a2\\'b2\\'bd\\par}")},
        // Plain text, not RTF, as a note written by hand.
        {"20240503", QByteArray("公园 by hand")}};
    // Three ways of storing the same characters are all found, listed newest first.
    QTest::newRow("RTF \\uN, GBK bytes and plain text") << rtf << "公园" << QStringList{"20240503", "20240502", "20240501"};
    QTest::newRow("GBK bytes, four characters") << rtf << "公园散步" << QStringList{"20240502"};
    // Plain texts without a closing paragraph: the query only in the last two
    // characters, where no trigram starts with it, and notes under three characters.
    const Notes ends = {{"20240601", QByteArray("写代码")}, {"20240602", QByteArray("码")},
                        {"20240603", QByteArray("代码")}, {"20240604", QByteArray("to xAB")}};
    // 码 is the last character of 写代码, the whole of 码 and the end of 代码, and all three days are
    // found.
    QTest::newRow("one character at the very end") << ends << "码" << QStringList{"20240603", "20240602", "20240601"};
    // 20240602 holds only 码, so the two-character query skips it.
    QTest::newRow("two characters at the very end") << ends << "代码" << QStringList{"20240603", "20240601"};
    // Lower-case ab finds the capitals at the end of to xAB.
    QTest::newRow("Latin pair at the end, either case") << ends << "ab" << QStringList{"20240604"};
    QTest::newRow("the fallback characters are not text") << rtf << "??" << QStringList{};
}

void NoteSearchTest::finds()
{
    QFETCH(Notes, notes);
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    // Each data row gets its own fixture, so rows never see each other's notes.
    NotesFixture fx;
    QVERIFY(fx.ok);
    for (const auto& [key, data] : notes)
        QVERIFY(fx.Save(key, data));
    const notes::SearchResult r = notes::SearchNotes(fx.db(), query);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(Days(r), found);
}

void NoteSearchTest::excerptMarksTheMatch()
{
    const QString text = QStringLiteral("第一行\n今天上午在公园里散步，遇见了老同学，一起喝了茶。下午回家写代码，晚上看书。");
    const notes::NoteHit hit = notes::MakeHit(QDate(2024, 3, 1), text, QStringLiteral("老同学"));
    // No newline reaches the excerpt, even though the text has one after 第一行.
    QVERIFY(!hit.excerpt.contains(QLatin1Char('\n')));
    // matchStart and matchLength index into the excerpt, not into the note's text.
    QCOMPARE(hit.excerpt.mid(hit.matchStart, hit.matchLength), QStringLiteral("老同学"));
    // Latin letters: the text's own case is marked.
    const notes::NoteHit latin = notes::MakeHit(QDate(2024, 3, 1), QStringLiteral("a MEETING"), QStringLiteral("meeting"));
    QCOMPARE(latin.excerpt.mid(latin.matchStart, latin.matchLength), QStringLiteral("MEETING"));
    // Far into a long note: cut before, with the match still in the line.
    const QString longText = QString(200, QChar(u'记')) + QStringLiteral("公园") + QString(200, QChar(u'事'));
    const notes::NoteHit far = notes::MakeHit(QDate(2024, 3, 1), longText, QStringLiteral("公园"));
    QVERIFY(far.excerpt.startsWith(QStringLiteral("…")) && far.excerpt.endsWith(QStringLiteral("…")));
    QVERIFY(far.excerpt.size() < 80);
    QCOMPARE(far.excerpt.mid(far.matchStart, far.matchLength), QStringLiteral("公园"));
}

void NoteSearchTest::emptiedNoteDropsOut()
{
    NotesFixture fx;
    QVERIFY(fx.ok);
    QVERIFY(fx.Save("20240301", RtfNote({"公园散步"})));
    QCOMPARE(Days(notes::SearchNotes(fx.db(), QStringLiteral("公园散步"))), QStringList{"20240301"});
    QVERIFY(fx.Save("20240301", RtfNote({})));
    // After an empty note is saved over the day, no query finds it, down to a single character,
    // and neither does the on-this-day lookup.
    for (const char* q : {"公", "公园", "公园散步"})
        QCOMPARE(Days(notes::SearchNotes(fx.db(), QString::fromUtf8(q))), QStringList{});
    QCOMPARE(Days(notes::NotesOnThisDay(fx.db(), QDate(2025, 3, 1))), QStringList{});
}

void NoteSearchTest::onThisDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("found");
    // 2023-03-22 is 闰二月初一 and 2023-02-20 二月初一. 2004-03-21 is 闰二月初一 of
    // 2004, 2022-03-03 二月初一 of 2022. 2021-03-22 holds only blanks.
    QTest::newRow("a day of a leap month") << QDate(2023, 3, 22) << QStringList{"20220322", "20040321"};
    // Only 20220303 is expected here; the 20230220 note is for the day itself and is not returned.
    QTest::newRow("the same day of the month before it") << QDate(2023, 2, 20) << QStringList{"20220303"};
}

void NoteSearchTest::onThisDay()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, found);
    NotesFixture fx;
    QVERIFY(fx.ok);
    for (const char* key : {"20040321", "20220303", "20220322", "20230220", "20230322", "20240322"})
        QVERIFY(fx.Save(QString::fromLatin1(key), RtfNote({QStringLiteral("记事 ") + QString::fromLatin1(key)})));
    // A note of two paragraphs holding only blanks, which neither row expects among the hits.
    QVERIFY(fx.Save("20210322", RtfNote({"  ", ""})));
    const notes::SearchResult r = notes::NotesOnThisDay(fx.db(), today);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(Days(r), found);
    // Every note here starts with 记事 and a blank, so each hit's excerpt must begin with the note's
    // own text.
    for (const notes::NoteHit& h : r.hits)
        QVERIFY2(h.excerpt.startsWith(QStringLiteral("记事 ")), qPrintable(h.excerpt));
}

void NoteSearchTest::damagedIndexIsBuiltAgain_data()
{
    QTest::addColumn<QString>("damage");
    // Random bytes of the same length over every block row except id 1.
    QTest::newRow("garbage over the index's pages")
        << QStringLiteral("update NoteFts_data set block = randomblob(length(block)) where id > 1");
    QTest::newRow("its structure record lost") << QStringLiteral("delete from NoteFts_data where id = 10");
    QTest::newRow("its format record wrong")
        << QStringLiteral("update NoteFts_config set v = 99 where k = 'version'");
}

void NoteSearchTest::damagedIndexIsBuiltAgain()
{
    QFETCH(QString, damage);
    NotesFixture fx;
    QVERIFY(fx.ok);
    for (int d = 1; d <= 28; ++d)
        QVERIFY(fx.Save(QStringLiteral("202402%1").arg(d, 2, 10, QLatin1Char('0')),
                        RtfNote({QStringLiteral("第%1天 公园散步 walking in the park").arg(d)})));
    // Each damage statement runs straight on the test's connection, after all 28 notes are saved.
    QVERIFY(QSqlQuery(fx.db()).exec(damage));
    {
        // The notes still answer, read one by one, and the index is to be built
        // again (seen by a connection that opens the index anew, as another
        // program's or the next start's).
        const notes::OwnConnection reader(fx.path, notes::OwnConnection::Mode::ReadOnly);
        QVERIFY2(reader.Ok(), qPrintable(reader.Error()));
        const notes::SearchResult broken = notes::SearchNotes(reader.Db(), QStringLiteral("公园散步"));
        QVERIFY2(broken.ok, qPrintable(broken.error));
        // The search still succeeds and reports the index as damaged, yet returns all 28 days.
        QVERIFY(broken.damaged);
        QCOMPARE(Days(broken).size(), 28);
        // 第3天 matches 20240203 alone: the notes of days 13 and 23 hold 第13天 and 第23天, which do not
        // contain 第3天.
        QCOMPARE(Days(notes::SearchNotes(reader.Db(), QStringLiteral("第3天"))), QStringList{"20240203"});
    }
    // Saving goes on, the note first.
    QVERIFY(fx.Save("20240301", RtfNote({"公园散步 again"})));
    // Compares the stored bytes, so the save wrote the note itself while the index was damaged.
    QCOMPARE(NoteStore(fx.db()).Load(QStringLiteral("20240301")).data, RtfNote({"公园散步 again"}));

    std::atomic<bool> stop{false};
    // No progress callback is passed; indexed counts the 28 old days plus 20240301, 29 in all.
    const notes::NoteIndexer::Result r = notes::NoteIndexer(fx.path).Run(stop, {}, true);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.indexed, 29);
    const notes::SearchResult found = notes::SearchNotes(fx.db(), QStringLiteral("公园散步"));
    QVERIFY(!found.damaged);
    QCOMPARE(Days(found).size(), 29);
    QCOMPARE(Days(notes::SearchNotes(fx.db(), QStringLiteral("第3天"))), QStringList{"20240203"});
    // After the rebuild, the SQLite file passes its integrity check.
    QCOMPARE(fx.Value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

void NoteSearchTest::withoutSearchTablesNotesStillSaveAndAreFound()
{
    // As a database that could not be written since an older build made it:
    // no NoteText, no index.
    NotesFixture fx;
    QVERIFY(fx.ok);
    // Drops both tables on the open connection, so the fixture's database starts without them.
    QVERIFY(QSqlQuery(fx.db()).exec(QStringLiteral("drop table NoteText")));
    QVERIFY(QSqlQuery(fx.db()).exec(QStringLiteral("drop table NoteFts")));
    QVERIFY(!notes::HasNoteText(fx.db()));
    QVERIFY(fx.Save("20240301", RtfNote({"公园散步"})));
    QVERIFY(fx.Save("20240302", RtfNote({"写代码"})));
    // With no index, the single character 园 still finds 20240301 and not 20240302.
    QCOMPARE(Days(notes::SearchNotes(fx.db(), QStringLiteral("园"))), QStringList{"20240301"});
    QCOMPARE(Days(notes::SearchNotes(fx.db(), QStringLiteral("公园散步"))), QStringList{"20240301"});
    std::atomic<bool> stop{false};
    const notes::NoteIndexer::Result r = notes::NoteIndexer(fx.path).Run(stop);
    // Opening made the tables again; the indexer fills them.
    QVERIFY2(r.ok, qPrintable(r.error));
    // 写代码 is found in 20240302 only.
    QCOMPARE(Days(notes::SearchNotes(fx.db(), QStringLiteral("写代码"))), QStringList{"20240302"});
}

QTEST_MAIN(NoteSearchTest)
#include "note_search_test.moc"
