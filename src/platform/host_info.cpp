#include "platform/host_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace {
constexpr int kMaxComputerNameLength = 31;
}

QString computerName() { return QSysInfo::machineHostName().left(kMaxComputerNameLength); }

QString hostIPv4Address()
{
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    QString address = QStringLiteral("Неизвестный");
    if (!host.isEmpty() && getaddrinfo(host.constData(), nullptr, &hints, &found) == 0) {
        for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            const auto* octets = reinterpret_cast<const unsigned char*>(&ipv4->sin_addr);
            address = QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
            break;
        }
    }
    if (found) freeaddrinfo(found);
    return address;
}

QString currentDirectory() { return QDir::currentPath(); }

QString executableFileName()
{
    if (QCoreApplication::instance()) return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}
