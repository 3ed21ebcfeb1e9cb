/*
 * Sets up CalDAV sync from an address, a user and a password. It discovers the server's journal
 * collections through FCalls.discover and can create a new one under the found home set through
 * FCalls.create. Both calls run through OffWindowThread, which marks the dialog busy and hands the
 * result back on the application's thread. After each edit and each finished call, Validate works
 * out which buttons are enabled and whether the insecure box shows. Once the dialog is accepted,
 * Account and Password give the settings, or sync turned off. FCancel reaches running calls
 * through the policy.
 */
#include "app/sync_settings_dialog.h"

#include "sync/sync_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

SyncServerCalls SyncServerCalls::CalDav()
{
    return {notesync::Discover, notesync::CreateJournalCollection};
}

TSyncSetFrm::TSyncSetFrm(const notesync::SyncAccount& account, const QString& password, SyncServerCalls calls,
                         QWidget* parent)
    : QDialog(parent), FCalls(std::move(calls))
{
    setObjectName(QStringLiteral("SyncSetFrm"));
    setWindowTitle(QStringLiteral("同步设置"));

    // Each edit is parented to the dialog, so Qt deletes it with the dialog.
    auto edit = [this](const char* name, const QString& accessible, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(accessible);
        return e;
    };
    // No button is auto-default, so Enter in a field presses only btnOk, the default button.
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    edtAddress = edit("edtAddress", QStringLiteral("服务器地址"), account.serverUrl.toString());
    edtAddress->setPlaceholderText(QStringLiteral("https://dav.example.com/ 或日历的地址"));
    edtUser = edit("edtUser", QStringLiteral("用户名"), account.user);
    edtPassword = edit("edtPassword", QStringLiteral("密码"), password);
    edtPassword->setEchoMode(QLineEdit::Password);
    chkInsecure = new QCheckBox(QStringLiteral("不加密，仍然使用"), this);
    chkInsecure->setObjectName(QStringLiteral("chkInsecure"));
    chkInsecure->setChecked(account.allowInsecure);
    chkInsecure->setToolTip(QStringLiteral("这个地址没有加密（http）：密码和记事会以明文经过网络"));
    btnTest = button("btnTest", QStringLiteral("测试连接"));
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for two lines, so that a longer finding does not squeeze the form.
    lblResult->setMinimumHeight(lblResult->fontMetrics().lineSpacing() * 2 + 4);
    lblResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cbCollection = new QComboBox(this);
    cbCollection->setObjectName(QStringLiteral("cbCollection"));
    cbCollection->setAccessibleName(QStringLiteral("记事日历"));
    cbCollection->setMinimumContentsLength(24);
    cbCollection->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A working account puts its collection first, so OK can be enabled without a new test once
    // the password is filled in.
    if (account.Enabled())
        cbCollection->addItem(account.collectionUrl.toString(), account.collectionUrl);
    btnCreate = button("btnCreate", QStringLiteral("新建“%1”").arg(notesync::NewCollectionName));
    btnCreate->setEnabled(false);
    btnOk = button("btnOk", QStringLiteral("确定"));
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("取消"));
    btnTurnOff = button("btnTurnOff", QStringLiteral("关闭同步"));
    btnTurnOff->setEnabled(account.Enabled());
    btnTurnOff->setToolTip(QStringLiteral("不再同步，并忘记密码和同步记录；本机的记事不受影响"));

    auto* test = new QHBoxLayout;
    test->addWidget(btnTest);
    test->addWidget(chkInsecure);
    test->addStretch();
    auto* collection = new QHBoxLayout;
    collection->addWidget(cbCollection, 1);
    collection->addWidget(btnCreate);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器地址："), edtAddress);
    form->addRow(QStringLiteral("用户名："), edtUser);
    form->addRow(QStringLiteral("密码："), edtPassword);
    form->addRow(QString(), test);
    form->addRow(QString(), lblResult);
    form->addRow(QStringLiteral("记事日历："), collection);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTurnOff);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(sizeHint().width() + 120, sizeHint().height());

    // Editing the address or the user discards what the last test found; password edits and the
    // checkbox only revalidate.
    connect(edtAddress, &QLineEdit::textEdited, this, &TSyncSetFrm::AddressEdited);
    connect(edtUser, &QLineEdit::textEdited, this, &TSyncSetFrm::AddressEdited);
    connect(edtPassword, &QLineEdit::textEdited, this, &TSyncSetFrm::Validate);
    connect(chkInsecure, &QCheckBox::toggled, this, &TSyncSetFrm::Validate);
    connect(cbCollection, &QComboBox::currentIndexChanged, this, &TSyncSetFrm::Validate);
    connect(btnTest, &QPushButton::clicked, this, &TSyncSetFrm::TestConnection);
    connect(btnCreate, &QPushButton::clicked, this, &TSyncSetFrm::CreateCollection);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnTurnOff, &QPushButton::clicked, this, [this] {
        FTurnedOff = true;
        accept();
    });
    // Sets the first enabled states from the values filled in above.
    Validate();
}

// Tells a server call still on its thread, which reads this flag through its policy, to stop.
TSyncSetFrm::~TSyncSetFrm()
{
    *FCancel = true;
}

notesync::SyncAccount TSyncSetFrm::Account() const
{
    notesync::SyncAccount a;
    a.serverUrl = notesync::AddressOf(edtAddress->text());
    a.user = edtUser->text().trimmed();
    // Turned off: the account keeps its address and user but has no collection and no permission
    // for plain http.
    if (!FTurnedOff)
        a.collectionUrl = cbCollection->currentData().toUrl();
    // The tick counts only while the box is shown, that is for an address that is neither secure
    // nor loopback. A tick left from an earlier http address is ignored.
    a.allowInsecure = !FTurnedOff && !chkInsecure->isHidden() && chkInsecure->isChecked();
    return a;
}

QString TSyncSetFrm::Password() const
{
    return FTurnedOff ? QString() : edtPassword->text();
}

notesync::ConnectionPolicy TSyncSetFrm::Policy() const
{
    notesync::ConnectionPolicy policy;
    policy.allowInsecure = !chkInsecure->isHidden() && chkInsecure->isChecked();
    // Points at the flag the destructor sets.
    policy.cancel = FCancel.get();
    return policy;
}

notesync::Credentials TSyncSetFrm::CredentialsTyped() const
{
    return {edtUser->text().trimmed(), edtPassword->text()};
}

void TSyncSetFrm::AddressEdited()
{
    // Another server or user: what the last test found no longer holds.
    cbCollection->clear();
    FHomeSet.clear();
    lblResult->clear();
    Validate();
}

bool TSyncSetFrm::InsecureRefused()
{
    const QUrl address = notesync::AddressOf(edtAddress->text());
    // An invalid address is not refused here; TestConnection reports it separately.
    return address.isValid() && !notesync::IsSecureOrLoopback(address) && !chkInsecure->isChecked();
}

void TSyncSetFrm::Validate()
{
    const QUrl address = notesync::AddressOf(edtAddress->text());
    // The box appears only for a valid address that is neither secure nor loopback.
    chkInsecure->setVisible(address.isValid() && !notesync::IsSecureOrLoopback(address));
    const bool typed = address.isValid() && !edtUser->text().trimmed().isEmpty() && !edtPassword->text().isEmpty();
    btnTest->setEnabled(!FBusy && typed);
    // Creating needs the home set from a successful test and an address that is not refused.
    btnCreate->setEnabled(!FBusy && typed && !FHomeSet.isEmpty() && !InsecureRefused());
    const QUrl collection = cbCollection->currentData().toUrl();
    btnOk->setEnabled(!FBusy && typed && collection.isValid() && !collection.isEmpty()
                      && (notesync::IsSecureOrLoopback(collection) || chkInsecure->isChecked()));
}

void TSyncSetFrm::ShowResult(const QString& text, bool failed)
{
    lblResult->setText(text);
    // Failures show in orange; the style is cleared for anything else.
    lblResult->setStyleSheet(failed ? QStringLiteral("color: #C04000;") : QString());
    lblResult->setAccessibleDescription(text);
    // A finding of three lines or more: the dialog grows to show it whole.
    layout()->activate();
    // The dialog grows by what the label lacks: a label that needs 60 pixels but is 40 high adds
    // 20 to the height.
    if (height() < minimumSizeHint().height() || lblResult->heightForWidth(lblResult->width()) > lblResult->height())
        resize(width(), height() + lblResult->heightForWidth(lblResult->width()) - lblResult->height());
}

template <typename R>
void TSyncSetFrm::OffWindowThread(std::function<R()> work, std::function<void(const R&)> done)
{
    // Validate reads FBusy, so test, create and OK stay off until the result arrives.
    FBusy = true;
    Validate();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Becomes null if the dialog is destroyed first; done is then skipped.
    QPointer<TSyncSetFrm> self(this);
    QThread* thread = QThread::create([work = std::move(work), done = std::move(done), self] {
        const R result = work();
        // Queued to qApp rather than the dialog, so the busy cursor is restored even when the
        // dialog is gone.
        QMetaObject::invokeMethod(
            qApp,
            [self, done, result] {
                QApplication::restoreOverrideCursor();
                if (!self)
                    return;
                self->FBusy = false;
                done(result);
                self->Validate();
            },
            Qt::QueuedConnection);
    });
    // Nobody waits for this thread, so it deletes itself once its run is over.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void TSyncSetFrm::TestConnection()
{
    const QUrl address = notesync::AddressOf(edtAddress->text());
    if (!address.isValid()) {
        ShowResult(QStringLiteral("地址：这不是一个网址，例如 https://dav.example.com/"), true);
        return;
    }
    // Nothing is sent for a plain address until the user ticks the box.
    if (InsecureRefused()) {
        ShowResult(QStringLiteral("这个地址没有加密（http），密码和记事将以明文传送。确需使用，请勾选“不加密，仍然使用”。"),
                   true);
        return;
    }
    ShowResult(QStringLiteral("正在连接…"), false);
    // The call, the credentials and the policy are copied now, so the worker reads no widgets.
    const auto discover = FCalls.discover;
    const notesync::Credentials credentials = CredentialsTyped();
    const notesync::ConnectionPolicy policy = Policy();
    OffWindowThread<notesync::DiscoveryResult>(
        [discover, address, credentials, policy] { return discover(address, credentials, policy); },
        [this, address](const notesync::DiscoveryResult& found) {
            // The chosen collection stays selected if the new list still holds it; otherwise the
            // first entry does.
            const QUrl kept = cbCollection->currentData().toUrl();
            cbCollection->clear();
            // A failed discovery leaves no home set, which keeps btnCreate off.
            FHomeSet = found.result.Ok() ? found.homeSet : QUrl();
            for (const notesync::CollectionInfo& c : notesync::JournalCollections(found, address)) {
                // A collection without a display name is shown by its path.
                const QString name = c.displayName.isEmpty() ? c.url.path() : c.displayName;
                cbCollection->addItem(QStringLiteral("%1  (%2)").arg(name, c.url.toString()), c.url);
            }
            const int again = cbCollection->findData(kept);
            if (again >= 0)
                cbCollection->setCurrentIndex(again);
            ShowResult(notesync::DescribeDiscovery(found, address), !found.result.Ok());
        });
}

void TSyncSetFrm::CreateCollection()
{
    ShowResult(QStringLiteral("正在新建“%1”…").arg(notesync::NewCollectionName), false);
    const auto create = FCalls.create;
    // Taken from the last successful test; Validate enables btnCreate only when it is not empty.
    const QUrl home = FHomeSet;
    const notesync::Credentials credentials = CredentialsTyped();
    const notesync::ConnectionPolicy policy = Policy();
    using Made = std::pair<notesync::RemoteResult, QUrl>;
    OffWindowThread<Made>(
        [create, home, credentials, policy] {
            QUrl created;
            // On success, created receives the address of the new collection.
            const notesync::RemoteResult r = create(home, notesync::NewCollectionName, credentials, policy, &created);
            return Made{r, created};
        },
        [this](const Made& made) {
            if (!made.first.Ok()) {
                // Without a message from the server, the HTTP status is described instead.
                const QString why = made.first.message.isEmpty() ? notesync::DescribeStatus(made.first.status)
                                                                 : made.first.message;
                ShowResult(QStringLiteral("无法新建“%1”：%2").arg(notesync::NewCollectionName, why), true);
                return;
            }
            cbCollection->addItem(QStringLiteral("%1  (%2)").arg(notesync::NewCollectionName, made.second.toString()),
                                  made.second);
            // Selects the new collection, so OK can take it at once.
            cbCollection->setCurrentIndex(cbCollection->count() - 1);
            ShowResult(QStringLiteral("已新建“%1”").arg(notesync::NewCollectionName), false);
        });
}
