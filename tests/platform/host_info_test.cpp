// What the program learns about its machine.

#include "platform/host_info.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>

#include "qt_print.h"

namespace {

// Checks what the program learns about its host. The computer name is the host name cut to at most
// 31 characters, and the address is dotted IPv4 or a Russian fallback word. Only chooseLanAddress
// and workstationMarkName get fixed input; the other checks depend on the machine that runs the
// test.
TEST(HostInfo, ComputerNameIsTheShortenedHostName)
{
    const QString name = computerName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_LE(name.size(), 31);
    EXPECT_TRUE(QSysInfo::machineHostName().startsWith(name));
}

TEST(HostInfo, AddressIsDottedIPv4OrUnknown)
{
    const QString address = hostIPv4Address();
    // This fallback text stands for a missing address, so the format checks are skipped for it.
    if (address == QStringLiteral("Неизвестный")) return;
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    EXPECT_TRUE(dotted.match(address).hasMatch()) << address.toStdString();
    // The pattern lets through values such as 999, so each octet is also bounded here.
    for (const QString& octet : address.split(QLatin1Char('.'))) EXPECT_LE(octet.toInt(), 255) << address.toStdString();
}

TEST(HostInfo, LanAddressIsTheFirstIPv4OfAnInterfaceUpNotLoopbackNotLinkLocal)
{
    using Interfaces = std::vector<NetworkInterfaceFacts>;
    // Each NetworkInterfaceFacts is written as the up flag, the loopback flag and the address
    // texts. The rows show the rule: interfaces that are down or loopback are passed over, IPv6,
    // 127.x and 169.254.x addresses are skipped, and the first IPv4 address left wins; with none
    // left the result is nullopt.
    const struct {
        const char* what;
        Interfaces interfaces;
        std::optional<QString> chosen;
    } cases[] = {
        {"Debian desk: loopback first, then the LAN card",
         {{true, true, {"127.0.0.1", "::1"}}, {true, false, {"fe80::1%eth0", "192.168.100.200"}}},
         QStringLiteral("192.168.100.200")},
        {"a card that is down is passed over",
         {{false, false, {"10.0.0.5"}}, {true, false, {"10.0.0.6"}}},
         QStringLiteral("10.0.0.6")},
        {"link-local and loopback addresses are no LAN address",
         {{true, false, {"169.254.10.20", "127.0.1.1", "172.16.3.4"}}},
         QStringLiteral("172.16.3.4")},
        {"the first suitable interface wins",
         {{true, false, {"10.1.1.1"}}, {true, false, {"10.2.2.2"}}},
         QStringLiteral("10.1.1.1")},
        {"IPv6 only", {{true, false, {"2001:db8::5"}}}, std::nullopt},
        {"nothing up but loopback", {{true, true, {"127.0.0.1"}}, {false, false, {"192.168.1.9"}}}, std::nullopt},
        {"no interfaces", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(chooseLanAddress(c.interfaces), c.chosen) << c.what;
}

TEST(HostInfo, BusyMarkNameFallsBackToTheAddress)
{
    EXPECT_EQ(workstationMarkName(QStringLiteral("PULT-3"), QStringLiteral("10.0.0.5")), QStringLiteral("PULT-3"));
    // A name longer than 31 characters is cut to 31, the same limit as computerName; an empty or
    // all-space name gives the address instead.
    EXPECT_EQ(workstationMarkName(QString(40, u'w'), QStringLiteral("10.0.0.5")), QString(31, u'w'));
    EXPECT_EQ(workstationMarkName(QString(), QStringLiteral("10.0.0.5")), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(workstationMarkName(QStringLiteral("  "), QStringLiteral("10.0.0.5")), QStringLiteral("10.0.0.5"));
}

// The expected text is the test binary's own name, so renaming the test target breaks this check.
TEST(HostInfo, ProgramFileNameHasNoFolder) { EXPECT_EQ(executableFileName(), QStringLiteral("test_platform")); }

TEST(HostInfo, CurrentDirectoryFollowsChanges)
{
    const QString before = currentDirectory();
    // The comparison comes right after the change, so currentDirectory must read the directory
    // afresh; canonical paths hide symbolic links in the temporary path.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_EQ(QDir(currentDirectory()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    QDir::setCurrent(before);
}

}  // namespace
