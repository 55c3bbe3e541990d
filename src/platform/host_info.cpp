/*
 * Gathers facts about the running machine: its host name for busy marks, its LAN IPv4 address, the
 * working folder and the program's file name. hostIPv4Address copies Qt's interface list into
 * plain NetworkInterfaceFacts so that chooseLanAddress decides over data alone. When no interface
 * qualifies, it resolves the host name through getaddrinfo instead. computerName asks for an
 * address only when the host name is blank, then cuts the result through workstationMarkName.
 */
#include "platform/host_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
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

// Marks are cut to this many characters, so two host names that agree in their first 31 characters
// give the same mark.
constexpr int kMaxComputerNameLength = 31;
const QString kUnknownAddress = QStringLiteral("Неизвестный");

// The first IPv4 address the host name resolves to; on Debian that is usually
// the loopback entry of /etc/hosts (127.0.1.1), the same on every machine.
QString hostNameAddress()
{
    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    QString address = kUnknownAddress;
    // Only AF_INET results are asked for, so IPv6 entries never appear; an empty name is not
    // resolved at all and keeps the unknown text.
    if (!host.isEmpty() && getaddrinfo(host.constData(), nullptr, &hints, &found) == 0) {
        for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            const auto* octets = reinterpret_cast<const unsigned char*>(&ipv4->sin_addr);
            address = QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
            break;
        }
    }
    // found stays null when getaddrinfo fails or is not called, so the list is freed only when one
    // was returned.
    if (found) freeaddrinfo(found);
    return address;
}

}  // namespace

QString workstationMarkName(const QString& hostName, const QString& address)
{
    if (hostName.trimmed().isEmpty()) return address.left(kMaxComputerNameLength);
    return hostName.left(kMaxComputerNameLength);
}

QString computerName()
{
    const QString hostName = QSysInfo::machineHostName();
    // The address is looked up only for a blank host name; otherwise an empty string is passed and
    // never used.
    return workstationMarkName(hostName, hostName.trimmed().isEmpty() ? hostIPv4Address() : QString());
}

std::optional<QString> chooseLanAddress(const std::vector<NetworkInterfaceFacts>& interfaces)
{
    for (const NetworkInterfaceFacts& facts : interfaces) {
        if (!facts.up || facts.loopback) continue;
        for (const QString& text : facts.addresses) {
            const QHostAddress address(text);
            // Link-local addresses (169.254.x.x) are skipped as loopback ones are; the first
            // remaining IPv4 address wins, in interface order.
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() || address.isLinkLocal())
                continue;
            return address.toString();
        }
    }
    return std::nullopt;
}

QString hostIPv4Address()
{
    std::vector<NetworkInterfaceFacts> interfaces;
    for (const QNetworkInterface& entry : QNetworkInterface::allInterfaces()) {
        NetworkInterfaceFacts facts;
        facts.up = entry.flags().testFlag(QNetworkInterface::IsUp);
        facts.loopback = entry.flags().testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& address : entry.addressEntries()) facts.addresses << address.ip().toString();
        interfaces.push_back(std::move(facts));
    }
    // The argument of value_or is evaluated before the call, so the host-name lookup runs on every
    // call, whether or not an interface address was found.
    return chooseLanAddress(interfaces).value_or(hostNameAddress());
}

QString currentDirectory() { return QDir::currentPath(); }

QString executableFileName()
{
    if (QCoreApplication::instance()) return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Without a QCoreApplication the name comes from the /proc/self/exe link; when that link
    // cannot be read, symLinkTarget gives an empty string and so does the result.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}
