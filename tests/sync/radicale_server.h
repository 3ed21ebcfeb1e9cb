#pragma once
// A real Radicale for the sync's tests: started on 127.0.0.1 with a free port,
// a temporary storage folder and a plain htpasswd file, and stopped by the
// destructor (also when a test fails half-way).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace synctest {

class RadicaleServer {
public:
    using Users = QList<QPair<QString, QString>>; // user name, password
    explicit RadicaleServer(Users users = {{QStringLiteral("alice"), QStringLiteral("secret")}});
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Starts the server and waits until it answers; false with the reason in
    // Error() when it does not come up. A server stopped before comes back on
    // the same port with the same storage.
    bool Start();
    // Stops the server (kill); the storage stays for a later Start().
    void Stop();
    bool IsRunning() const;

    quint16 Port() const { return port_; }
    QUrl BaseUrl() const;                   // http://127.0.0.1:PORT/
    QUrl UserUrl(const QString& user) const; // BaseUrl()/user/ : the principal and home set
    QString StorageDir() const;
    QString Error() const { return error_; }
    QString Log() const; // what the server printed, for a failed test's message

private:
    Users users_;
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QString error_;
};

// The absolute path of a resource in a user's collection, e.g. "/alice/notes/x.ics".
QString ResourcePath(const QString& user, const QString& collection, const QString& fileName);

} // namespace synctest
