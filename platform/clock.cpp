#include "clock.h"

namespace platform {

namespace {
QDateTime& pinned()
{
    static QDateTime t;
    return t;
}
} // namespace

QDateTime Now()
{
    return pinned().isValid() ? pinned() : QDateTime::currentDateTime();
}

void SetNowForTesting(const QDateTime& now)
{
    pinned() = now;
}

} // namespace platform
