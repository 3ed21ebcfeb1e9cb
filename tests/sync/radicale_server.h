#pragma once
// A real Radicale for the sync's tests: started on 127.0.0.1 with a free port,
// a temporary storage folder and a plain htpasswd file, and stopped by the
// destructor (also when a test fails half-way).

#include "tests/sync/local_dav_server.h"

#include <QList>
#include <QPair>

namespace synctest {

class RadicaleServer : public LocalDavServer {
public:
    using Users = QList<QPair<QString, QString>>; // user name, password
    explicit RadicaleServer(Users users = {{QStringLiteral("alice"), QStringLiteral("secret")}});

    QUrl UserUrl(const QString& user) const; // BaseUrl()/user/ : the principal and home set

protected:
    bool Command(quint16 port, QString& program, QStringList& arguments) override;

private:
    Users users_;
};

// The absolute path of a resource in a user's collection, e.g. "/alice/notes/x.ics".
QString ResourcePath(const QString& user, const QString& collection, const QString& fileName);

} // namespace synctest
