/*
 * Turns a RemoteStatus into the short Chinese text shown to the user. The sync engine uses it as
 * the fallback when a RemoteResult carries an empty message.
 */
#include "sync/remote_journal.h"

namespace notesync {

QString DescribeStatus(RemoteStatus status)
{
    switch (status) {
    case RemoteStatus::Ok: return QStringLiteral("完成");
    case RemoteStatus::PreconditionFailed: return QStringLiteral("服务器上的记事已被其他设备修改");
    case RemoteStatus::NotFound: return QStringLiteral("服务器上找不到该地址");
    case RemoteStatus::UidConflict: return QStringLiteral("服务器上已有同一天的另一条记事");
    case RemoteStatus::TokenInvalid: return QStringLiteral("同步标记已失效，需要完整比对");
    case RemoteStatus::Unauthorized: return QStringLiteral("用户名或密码不正确");
    case RemoteStatus::Forbidden: return QStringLiteral("服务器拒绝了访问");
    case RemoteStatus::ServerError: return QStringLiteral("服务器出错，稍后重试");
    case RemoteStatus::NetworkError: return QStringLiteral("无法连接服务器，稍后重试");
    case RemoteStatus::TlsError: return QStringLiteral("服务器的证书不受信任，或连接未加密");
    case RemoteStatus::BadResponse: return QStringLiteral("服务器的回应无法读取");
    case RemoteStatus::Cancelled: return QStringLiteral("同步已中止");
    }
    // Reached only for a value outside the enumerators, such as one cast from an int. The caller
    // then gets an empty text.
    return {};
}

} // namespace notesync
