/*
 * Implements the password stores: a QtKeychain-backed store, a mutex-guarded map and a session
 * store that puts that map in front of a desktop store. A keychain call builds a job, Run starts
 * it and waits on the calling thread's event loop until it finishes or times out, and Finish maps
 * the result to a Status and an error text. The session store writes to memory first, so a
 * password lasts the run even when the desktop store fails, and after each desktop call it records
 * whether that store answered.
 */
#include "sync/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

namespace notesync {

namespace {

const QString ServiceName = QStringLiteral("dorvel-calendar");

// What a finished (or abandoned) job left behind; shared with the job's
// handler, which may run after a caller that gave up waiting has returned.
struct JobOutcome {
    // Set only by the job's finished handler. If it is still false after Run, the wait timed out.
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// A missing entry stays distinct from a store that cannot be reached (no backend, not
// implemented). Every refusal or other error becomes Failed.
SecretStore::Status StatusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError: return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound: return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecretStore::Status::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError: return SecretStore::Status::Failed;
    }
    return SecretStore::Status::Failed;
}

class KeychainStore : public SecretStore {
public:
    explicit KeychainStore(int timeoutMs) : FTimeoutMs(timeoutMs) {}

    Status Read(const QString& key, QString& secret, QString* error) override
    {
        auto* job = new QKeychain::ReadPasswordJob(ServiceName);
        // The caller's string is changed only on success; after a timeout or error it keeps its
        // old value.
        const auto outcome = Run(job, key);
        if (outcome->done && outcome->error == QKeychain::NoError)
            secret = outcome->text;
        return Finish(*outcome, error);
    }

    Status Write(const QString& key, const QString& secret, QString* error) override
    {
        auto* job = new QKeychain::WritePasswordJob(ServiceName);
        job->setTextData(secret);
        return Finish(*Run(job, key), error);
    }

    Status Remove(const QString& key, QString* error) override
    {
        const Status s = Finish(*Run(new QKeychain::DeletePasswordJob(ServiceName), key), error);
        // Deleting an entry that is not there counts as success, so a repeated Remove is harmless.
        return s == Status::NotFound ? Status::Ok : s;
    }

private:
    // Starts the job and waits for it, running this thread's events. The job
    // deletes itself when it ends, also after the wait gave up.
    std::shared_ptr<JobOutcome> Run(QKeychain::Job* job, const QString& key) const
    {
        // The handler holds the outcome by shared_ptr, so it stays valid if the job finishes after
        // Run returned. The loop lives on this stack, so the handler reaches it through a
        // QPointer, which is null once the loop is gone.
        auto outcome = std::make_shared<JobOutcome>();
        QEventLoop loop;
        QPointer<QEventLoop> waiting(&loop);
        job->setAutoDelete(true);
        job->setInsecureFallback(false); // never a password in a plain file
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, job, [outcome, waiting](QKeychain::Job* j) {
            outcome->done = true;
            outcome->error = j->error();
            outcome->errorString = j->errorString();
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j))
                outcome->text = read->textData();
            if (waiting)
                waiting->quit();
        });
        // The timer is parented to the loop, so it cannot fire after Run returns. It ends the wait
        // with done still false.
        QTimer::singleShot(FTimeoutMs, &loop, &QEventLoop::quit);
        job->start();
        // The loop is entered only while the outcome is still pending. A job that finished inside
        // start() needs no wait.
        if (!outcome->done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return outcome;
    }

    static Status Finish(const JobOutcome& outcome, QString* error)
    {
        // Not done means the timeout ended the wait; this is reported as Unavailable, not Failed.
        if (!outcome.done) {
            if (error)
                *error = QStringLiteral("系统的密码存储没有回应");
            return Status::Unavailable;
        }
        const Status s = StatusOf(outcome.error);
        if (error && s != Status::Ok)
            *error = outcome.errorString.isEmpty() ? QStringLiteral("系统的密码存储出错") : outcome.errorString;
        return s;
    }

    int FTimeoutMs;
};

} // namespace

std::unique_ptr<SecretStore> MakeKeychainStore(int timeoutMs)
{
    return std::make_unique<KeychainStore>(timeoutMs);
}

SecretStore::Status MemorySecretStore::Read(const QString& key, QString& secret, QString*)
{
    const QMutexLocker lock(&FMutex);
    const auto it = FSecrets.constFind(key);
    if (it == FSecrets.constEnd())
        return Status::NotFound;
    secret = *it;
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::Write(const QString& key, const QString& secret, QString*)
{
    const QMutexLocker lock(&FMutex);
    FSecrets.insert(key, secret);
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::Remove(const QString& key, QString*)
{
    const QMutexLocker lock(&FMutex);
    FSecrets.remove(key);
    return Status::Ok;
}

SessionSecretStore::SessionSecretStore(std::unique_ptr<SecretStore> desktop) : FDesktop(std::move(desktop)) {}

SecretStore::Status SessionSecretStore::Read(const QString& key, QString& secret, QString* error)
{
    // A memory hit never reaches the desktop store, so FDesktopAnswers keeps the value from the
    // last desktop call.
    if (FMemory.Read(key, secret) == Status::Ok)
        return Status::Ok;
    const Status s = FDesktop->Read(key, secret, error);
    // NotFound still counts as an answer: the store was reachable and simply had no entry.
    FDesktopAnswers = s == Status::Ok || s == Status::NotFound;
    if (s == Status::Ok)
        FMemory.Write(key, secret);
    return s;
}

SecretStore::Status SessionSecretStore::Write(const QString& key, const QString& secret, QString* error)
{
    // Written to memory before and regardless of the desktop result, so a later Read in this run
    // finds it even when the desktop store refused.
    FMemory.Write(key, secret);
    const Status s = FDesktop->Write(key, secret, error);
    FDesktopAnswers = s == Status::Ok;
    return s;
}

SecretStore::Status SessionSecretStore::Remove(const QString& key, QString* error)
{
    FMemory.Remove(key);
    const Status s = FDesktop->Remove(key, error);
    FDesktopAnswers = s == Status::Ok || s == Status::NotFound;
    return s == Status::NotFound ? Status::Ok : s;
}

QString SecretKey(const QString& user, const QString& collectionUrl)
{
    return user + QLatin1Char('@') + collectionUrl;
}

} // namespace notesync
