#pragma once
// Where the sync's password is kept: the desktop's secret store (Secret
// Service or KWallet, through QtKeychain). When none answers, the password is
// kept in memory for the run only and asked again at the next start.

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
std::unique_ptr<SecretStore> MakeKeychainStore();

// The key of an account's password: user and collection, so two program
// directories syncing different accounts do not share one.
QString SecretKey(const QString& user, const QString& collectionUrl);

} // namespace notesync
