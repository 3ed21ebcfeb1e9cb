/*
 * Shows one day's earlier note versions in a list beside a read-only preview. The constructor
 * builds the widgets and fills one row per version. Changing the current row calls ShowVersion,
 * which loads that version into the preview. Restore, or a double click, stores the row's version
 * id in FChosen and accepts, while Close rejects.
 */
#include "app/note_history_dialog.h"

#include "platform/fonts.h"
#include "platform/rtf.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

TNoteHistoryFrm::TNoteHistoryFrm(const QString& dayTitle, const QList<notes::NoteVersion>& versions, QWidget* parent)
    : QDialog(parent), FVersions(versions)
{
    setObjectName(QStringLiteral("NoteHistoryFrm"));
    setFont(platform::WithChineseFallback(font()));
    setWindowTitle(QStringLiteral("记事历史"));
    resize(620, 380);

    lblTitle = new QLabel(versions.isEmpty() ? QStringLiteral("%1的记事还没有历史版本。").arg(dayTitle)
                                             : QStringLiteral("%1的记事的历史版本：").arg(dayTitle),
                          this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));

    lvVersions = new QTreeWidget(this);
    lvVersions->setObjectName(QStringLiteral("lvVersions"));
    lvVersions->setAccessibleName(QStringLiteral("历史版本"));
    lvVersions->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("原因")});
    lvVersions->setRootIsDecorated(false);
    lvVersions->setAllColumnsShowFocus(true);
    // Rows are added in the order of versions, so a row's index is its position in FVersions;
    // ShowVersion and the restore handler both rely on this.
    for (const notes::NoteVersion& v : versions)
        new QTreeWidgetItem(lvVersions, {v.keptAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), v.reason});
    lvVersions->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvVersions->setMinimumWidth(260);

    rdtPreview = new QTextEdit(this);
    rdtPreview->setObjectName(QStringLiteral("rdtPreview"));
    rdtPreview->setAccessibleName(QStringLiteral("所选版本的内容"));
    rdtPreview->setReadOnly(true);
    rdtPreview->setStyleSheet(QStringLiteral("QTextEdit { background: #FAFCE1; color: black; }"));

    btnRestore = new QPushButton(QStringLiteral("恢复此版本"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    // Stays disabled until ShowVersion finds a current row.
    btnRestore->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(lvVersions, 1);
    lists->addWidget(rdtPreview, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(lvVersions, &QTreeWidget::currentItemChanged, this, &TNoteHistoryFrm::ShowVersion);
    // A double click goes through the same handler as the button, so both take the same path to
    // accept.
    connect(lvVersions, &QTreeWidget::itemDoubleClicked, btnRestore, &QPushButton::click);
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        const int row = lvVersions->indexOfTopLevelItem(lvVersions->currentItem());
        // With no current item the index is -1: nothing is chosen and the dialog stays open.
        if (row < 0)
            return;
        FChosen = FVersions[row].id;
        accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Making the first row current fires currentItemChanged, so the preview and button are ready
    // when the dialog opens; with no versions both stay empty and disabled.
    if (lvVersions->topLevelItemCount() > 0)
        lvVersions->setCurrentItem(lvVersions->topLevelItem(0));
}

void TNoteHistoryFrm::ShowVersion()
{
    const int row = lvVersions->indexOfTopLevelItem(lvVersions->currentItem());
    btnRestore->setEnabled(row >= 0);
    if (row >= 0)
        platform::LoadNoteDocument(FVersions[row].data, *rdtPreview->document());
    else
        rdtPreview->clear();
}
