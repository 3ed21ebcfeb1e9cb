#pragma once
// "同步设置": the server's address, the user name and the password; "测试连接"
// finds the calendars that take notes (off the window's thread) and says in
// Chinese what it found or what failed; the collection to sync with, or a new
// one, "Dorvel记事"; "不加密，仍然使用" for plain http beyond this computer;
// "关闭同步".

#include "sync/caldav.h"
#include "sync/sync_account.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// How the dialog reaches the server: the CalDAV client, or fakes in tests.
// Called off the window's thread.
struct SyncServerCalls {
    std::function<notesync::DiscoveryResult(const QUrl& address, const notesync::Credentials& credentials,
                                            const notesync::ConnectionPolicy& policy)>
        discover;
    std::function<notesync::RemoteResult(const QUrl& homeSet, const QString& displayName,
                                         const notesync::Credentials& credentials,
                                         const notesync::ConnectionPolicy& policy, QUrl* created)>
        create;
    static SyncServerCalls CalDav();
};

class TSyncSetFrm : public QDialog {
    Q_OBJECT
public:
    // Starts with the account in use and its password (both may be empty).
    TSyncSetFrm(const notesync::SyncAccount& account, const QString& password, SyncServerCalls calls, QWidget* parent);
    ~TSyncSetFrm() override;

    // Once accepted: the account to sync with and its password, or sync
    // turned off ("关闭同步").
    notesync::SyncAccount Account() const;
    QString Password() const;
    bool TurnedOff() const { return FTurnedOff; }

    QLineEdit* edtAddress = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkInsecure = nullptr;  // "不加密，仍然使用"
    QPushButton* btnTest = nullptr;    // "测试连接"
    QLabel* lblResult = nullptr;       // what the test found, or what failed
    QComboBox* cbCollection = nullptr; // the calendars that take notes
    QPushButton* btnCreate = nullptr;  // new "Dorvel记事"
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnTurnOff = nullptr; // "关闭同步"

private:
    void AddressEdited();
    void TestConnection();
    void CreateCollection();
    void Validate();
    void ShowResult(const QString& text, bool failed);
    bool InsecureRefused();
    notesync::ConnectionPolicy Policy() const;
    notesync::Credentials CredentialsTyped() const;
    // Runs work on a thread of its own and gives its result to done on the
    // window's thread, unless the dialog is gone by then.
    template <typename R>
    void OffWindowThread(std::function<R()> work, std::function<void(const R&)> done);

    SyncServerCalls FCalls;
    bool FTurnedOff = false;
    bool FBusy = false;
    QUrl FHomeSet;
    // Set when the dialog goes: a test still running stops.
    std::shared_ptr<std::atomic<bool>> FCancel = std::make_shared<std::atomic<bool>>(false);
};

