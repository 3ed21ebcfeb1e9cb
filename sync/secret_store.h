#pragma once
// Where the sync's password is kept: the desktop's secret store (Secret
// Service or KWallet, through QtKeychain). When none answers, the password is
// kept in memory for the run only and asked again at the next start.

#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

namespace notesync {

class SecretStore {
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };
    virtual ~SecretStore() = default;
    // Blocking; from the window's thread they wait on the secret service only,
    // never on the network.
    virtual Status Read(const QString& key, QString& secret, QString* error = nullptr) = 0;
    virtual Status Write(const QString& key, const QString& secret, QString* error = nullptr) = 0;
    virtual Status Remove(const QString& key, QString* error = nullptr) = 0;
};

// The desktop's store through QtKeychain, under the service name "dorvel-calendar".
// Its calls wait for the secret service (a store that asks the user to unlock
// it waits for the user) up to timeoutMs, running the calling thread's events;
// use it from the thread that made it.
std::unique_ptr<SecretStore> MakeKeychainStore(int timeoutMs = 120000);

// Secrets held by this process only, gone when it ends. Safe from any thread.
class MemorySecretStore : public SecretStore {
public:
    Status Read(const QString& key, QString& secret, QString* error = nullptr) override;
    Status Write(const QString& key, const QString& secret, QString* error = nullptr) override;
    Status Remove(const QString& key, QString* error = nullptr) override;

private:
    QMutex FMutex;
    QMap<QString, QString> FSecrets;
};

// The desktop's store with a memory of this run in front of it: a password
// read or written once is kept in memory, so a desktop store that stops
// answering (or never did) costs the user one question per run, not one per sync.
class SessionSecretStore : public SecretStore {
public:
    explicit SessionSecretStore(std::unique_ptr<SecretStore> desktop);
    // Ok from memory, else what the desktop's store says.
    Status Read(const QString& key, QString& secret, QString* error = nullptr) override;
    // Ok when the desktop's store took it; Unavailable or Failed (with error)
    // when only the memory did: the password lasts until the program ends.
    Status Write(const QString& key, const QString& secret, QString* error = nullptr) override;
    Status Remove(const QString& key, QString* error = nullptr) override;
    // Whether the desktop's store answered the last call made to it.
    bool DesktopAnswers() const { return FDesktopAnswers; }

private:
    std::unique_ptr<SecretStore> FDesktop;
    MemorySecretStore FMemory;
    bool FDesktopAnswers = true;
};

// The key of an account's password: user and collection, so two program
// directories syncing different accounts do not share one.
QString SecretKey(const QString& user, const QString& collectionUrl);

} // namespace notesync
