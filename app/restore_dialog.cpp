/*
 * Lists the good backups of a note database and hands back the path of the one chosen. The
 * constructor builds the label, the list and the buttons, then starts a thread that calls
 * notes::GoodBackups. The results are queued back to the window's thread, which fills the rows and
 * FPaths in the same order, so a row's index finds its path. Restore, or a double click on a row,
 * copies that path to FChosen and accepts the dialog. The destructor waits for the thread before
 * deleting it.
 */
#include "app/restore_dialog.h"

#include "notes/note_backup.h"
#include "platform/fonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

TRestoreFrm::TRestoreFrm(const QString& databasePath, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RestoreFrm"));
    setFont(platform::WithChineseFallback(font()));
    setWindowTitle(QStringLiteral("从备份恢复"));
    resize(440, 340);

    lblState = new QLabel(QStringLiteral("正在检查备份…"), this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setWordWrap(true);

    lvBackups = new QTreeWidget(this);
    lvBackups->setObjectName(QStringLiteral("lvBackups"));
    lvBackups->setAccessibleName(QStringLiteral("备份"));
    lvBackups->setHeaderLabels({QStringLiteral("备份时间"), QStringLiteral("记事天数")});
    lvBackups->setRootIsDecorated(false);
    lvBackups->setAllColumnsShowFocus(true);
    lvBackups->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvBackups->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);

    btnRestore = new QPushButton(QStringLiteral("恢复"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    // Stays off until the check has filled the list and a row is current.
    btnRestore->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblState);
    layout->addWidget(lvBackups, 1);
    layout->addLayout(buttons);

    connect(lvBackups, &QTreeWidget::currentItemChanged, this,
            [this] { btnRestore->setEnabled(lvBackups->currentItem() != nullptr); });
    connect(lvBackups, &QTreeWidget::itemDoubleClicked, btnRestore, &QPushButton::click);
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        // The index is -1 when no item is current, for example while the list is still empty.
        const int row = lvBackups->indexOfTopLevelItem(lvBackups->currentItem());
        if (row < 0)
            return;
        FChosen = FPaths[row];
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Checking every backup reads each file whole: not on the window's thread.
    FCheck = QThread::create([this, databasePath] {
        QStringList damaged;
        const QList<notes::BackupInfo> good = notes::GoodBackups(databasePath, &damaged);
        // Widgets may only be touched on the window's thread, so the filling is queued to this
        // dialog. The lists are captured by value because the thread's lambda has returned by the
        // time this runs.
        QMetaObject::invokeMethod(this, [this, good, damaged] {
            for (const notes::BackupInfo& b : good) {
                auto* item = new QTreeWidgetItem(lvBackups, {b.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                             QString::number(b.notes)});
                item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
                // Appended in row order, which keeps FPaths[row] matching row for the Restore
                // handler.
                FPaths.append(b.path);
            }
            QString state = good.isEmpty() ? QStringLiteral("没有可以恢复的备份。")
                                           : QStringLiteral("选择要恢复的备份。现在的记事会先备份，"
                                                            "被替换的记事可在“记事历史…”中找回。");
            if (!damaged.isEmpty())
                state += QStringLiteral("\n另有 %1 个备份已损坏，未列出。").arg(damaged.size());
            lblState->setText(state);
            // Making the first row current enables Restore through currentItemChanged.
            if (!good.isEmpty())
                lvBackups->setCurrentItem(lvBackups->topLevelItem(0));
        }, Qt::QueuedConnection);
    });
    FCheck->start();
}

TRestoreFrm::~TRestoreFrm()
{
    // The thread captures this, and a QThread must not be destroyed while it still runs, so the
    // wait comes before the delete.
    FCheck->wait();
    delete FCheck;
}
