// The search window "查找记事" in the running program: opened by Ctrl+F and by
// the settings menu, listing as the user types, going to a day by Enter or a
// double click, 往年今日 with an empty field, and closed by Esc. The notes of
// an older build's database are indexed after the window shows.

#include "program_fixture.h"

#include "app/find_note_window.h"
#include "notes/note_indexer.h"
#include "notes/note_store.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

QByteArray Note(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return platform::WriteRtf(doc);
}

QStringList Rows()
{
    QStringList rows;
    const QTreeWidget* list = MainFrm->FindNoteFrm->lstFound;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.append(item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2));
    }
    return rows;
}

} // namespace

class FindNoteWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ctrlFSearchesAsTheUserTypes();
    void enterAndDoubleClickGoToTheDay();
    void emptyFieldListsThisDayInEarlierYears();
    void menuItemOpensItAndEscClosesIt();
    void olderBuildsNotesAreIndexedAfterTheWindowShows();

private:
    bool Start(const QList<QPair<QString, QString>>& notes, bool older = false);
    std::unique_ptr<ProgramFixture> fx;
};

void FindNoteWindowTest::init()
{
    fx = std::make_unique<ProgramFixture>();
    platform::SetNowForTesting(QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
    TFindNoteFrm::DebounceMs = 10;
}

void FindNoteWindowTest::cleanup()
{
    fx.reset();
}

bool FindNoteWindowTest::Start(const QList<QPair<QString, QString>>& notes, bool older)
{
    if (!fx->ok || !fx->StartUp())
        return false;
    // Saved as the editor saves, or written into UserCon alone as an older build did.
    QSqlDatabase db = DM->AdoCon();
    for (const auto& [key, text] : notes) {
        if (older) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("insert into UserCon (conIndex, data) values (?, ?)"));
            q.addBindValue(key);
            q.addBindValue(Note(text));
            if (!q.exec())
                return false;
        } else if (!NoteStore(db).Save(key, Note(text))) {
            return false;
        }
    }
    fx->ShowMainWindow();
    return QTest::qWaitForWindowExposed(MainFrm);
}

void FindNoteWindowTest::ctrlFSearchesAsTheUserTypes()
{
    QVERIFY(Start({{"20240301", "今天去公园散步"}, {"20230415", "公园里的花开了"}, {"20240302", "写代码"}}));
    MainFrm->rdtAbc->setFocus();
    QTest::keyClick(MainFrm->rdtAbc, Qt::Key_F, Qt::ControlModifier);
    TFindNoteFrm* w = MainFrm->FindNoteFrm;
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->parentWidget(), MainFrm);
    QVERIFY(!w->isModal());
    QTRY_VERIFY(w->edtFind->hasFocus());
    w->edtFind->insert(QStringLiteral("公园")); // as an input method commits it
    QTRY_COMPARE(Rows(), (QStringList{"2024-03-01 周五|正月廿一|今天去公园散步", "2023-04-15 周六|闰二月廿五|公园里的花开了"}));
    QCOMPARE(w->lblFound->text(), QStringLiteral("找到 2 天"));
    // The match is marked in the line.
    const QTreeWidgetItem* first = w->lstFound->topLevelItem(0);
    QCOMPARE(first->text(2).mid(first->data(2, Qt::UserRole + 1).toInt(), first->data(2, Qt::UserRole + 2).toInt()),
             QStringLiteral("公园"));
    w->edtFind->insert(QStringLiteral("散步")); // as an input method commits it
    QTRY_COMPARE(Rows().size(), 1);
    QTest::keyClicks(w->edtFind, "X");
    QTRY_COMPARE(w->lblFound->text(), QStringLiteral("没有找到“公园散步X”"));
    QVERIFY(Rows().isEmpty());
    // The controls carry names for screen readers.
    QVERIFY(!w->edtFind->accessibleName().isEmpty());
    QVERIFY(!w->lstFound->accessibleName().isEmpty());
}

void FindNoteWindowTest::enterAndDoubleClickGoToTheDay()
{
    QVERIFY(Start({{"20240301", "今天去公园散步"}, {"20230415", "公园里的花开了"}}));
    MainFrm->rdtAbc->moveCursor(QTextCursor::End);
    QTest::keyClicks(MainFrm->rdtAbc, "today"); // the note in hand goes under its own day
    MainFrm->N_FindNoteClick();
    TFindNoteFrm* w = MainFrm->FindNoteFrm;
    w->edtFind->insert(QStringLiteral("公园")); // as an input method commits it
    QTRY_COMPARE(Rows().size(), 2);
    QTest::keyClick(w->edtFind, Qt::Key_Down);
    QTest::keyClick(w->edtFind, Qt::Key_Return);
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("公园里的花开了"));
    QCOMPARE(fx->storedText("20240303"), QStringLiteral("today"));
    QVERIFY(w->isVisible()); // stays open for the next one
    const QTreeWidgetItem* newest = w->lstFound->topLevelItem(0);
    const QRect cell = w->lstFound->visualItemRect(newest);
    // A double click: the first press and release, then the second press as a double click.
    QTest::mouseClick(w->lstFound->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->lstFound->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(MainFrm->rdtAbc->toPlainText(), QStringLiteral("今天去公园散步"));
}

void FindNoteWindowTest::emptyFieldListsThisDayInEarlierYears()
{
    // 2024-03-03 is 正月廿三; so were 2023-02-13 and 2022-02-23.
    QVERIFY(Start({{"20230303", "去年今日"}, {"20230213", "去年的正月廿三"}, {"20220223", "前年的正月廿三"},
                   {"20230304", "不是这天"}, {"20250303", "明年"}}));
    MainFrm->N_FindNoteClick();
    TFindNoteFrm* w = MainFrm->FindNoteFrm;
    QTRY_COMPARE(Rows(), (QStringList{"2023-03-03 周五|二月十二|去年今日", "2023-02-13 周一|正月廿三|去年的正月廿三",
                                      "2022-02-23 周三|正月廿三|前年的正月廿三"}));
    QCOMPARE(w->lblFound->text(), QStringLiteral("往年今日：3 天"));
}

void FindNoteWindowTest::menuItemOpensItAndEscClosesIt()
{
    QVERIFY(Start({}));
    QAction* item = MainFrm->popSysset->findChild<QAction*>(QStringLiteral("N_FindNote"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("查找记事…"));
    item->trigger();
    TFindNoteFrm* w = MainFrm->FindNoteFrm;
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("查找记事"));
    QTRY_VERIFY(w->edtFind->hasFocus());
    QTest::keyClick(w->edtFind, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void FindNoteWindowTest::olderBuildsNotesAreIndexedAfterTheWindowShows()
{
    QList<QPair<QString, QString>> notes;
    for (int i = 0; i < 300; ++i)
        notes.append({QDate(2020, 1, 1).addDays(i).toString(QStringLiteral("yyyyMMdd")), QStringLiteral("旧记事 第%1篇").arg(i)});
    QVERIFY(Start(notes, true));
    MainFrm->N_FindNoteClick();
    TFindNoteFrm* w = MainFrm->FindNoteFrm;
    w->edtFind->insert(QStringLiteral("第7篇")); // as an input method commits it
    QTRY_VERIFY(!MainFrm->FNoteIndexing->Running());
    w->Refresh();
    QTRY_COMPARE(Rows(), QStringList{"2020-01-08 周三|腊月十四|旧记事 第7篇"});
    QTest::keyClick(w->edtFind, Qt::Key_Backspace);
    QTest::keyClick(w->edtFind, Qt::Key_Backspace);
    QTRY_COMPARE(Rows().size(), 300); // "第" is in every one of them
    // Nothing was lost on the way.
    QCOMPARE(fx->query("select count(*) from NoteText").value(0).toInt(), 300);
}

QTEST_MAIN(FindNoteWindowTest)
#include "find_note_window_test.moc"
