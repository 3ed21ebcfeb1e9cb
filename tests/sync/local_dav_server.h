#pragma once
// A CalDAV server for the sync's tests, run as a child process on 127.0.0.1
// with a free port and a temporary folder, and stopped by the destructor (also
// when a test fails half-way). Radicale and Xandikos are the two kinds.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace synctest {

class LocalDavServer {
public:
    LocalDavServer() = default;
    virtual ~LocalDavServer();
    LocalDavServer(const LocalDavServer&) = delete;
    LocalDavServer& operator=(const LocalDavServer&) = delete;

    // Starts the server and waits until it answers; false with the reason in
    // Error() when it does not come up. A server stopped before comes back on
    // the same port with the same storage.
    bool Start();
    // Stops the server (kill); the storage stays for a later Start().
    void Stop();
    bool IsRunning() const;

    quint16 Port() const { return port_; }
    QUrl BaseUrl() const; // http://127.0.0.1:PORT/
    QString StorageDir() const;
    QString Error() const { return error_; }
    QString Log() const; // what the server printed, for a failed test's message

protected:
    // The server's command line for the port; false with error_ set when its
    // configuration cannot be written.
    virtual bool Command(quint16 port, QString& program, QStringList& arguments) = 0;
    // Where the server's files go besides the storage.
    QString FilePath(const QString& name) const { return dir_.filePath(name); }

    QString error_;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

// Xandikos (no accounts: any user name and password are taken), with the
// calendar its --defaults make.
class XandikosServer : public LocalDavServer {
public:
    QUrl CalendarUrl() const; // BaseUrl()/user/calendars/calendar/

protected:
    bool Command(quint16 port, QString& program, QStringList& arguments) override;
};

// Writes a whole file; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& bytes);

} // namespace synctest
