// What the program learns about its machine.

#include "platform/host_info.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>

#include "qt_print.h"

namespace {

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
    if (address == QStringLiteral("Неизвестный")) return;
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    EXPECT_TRUE(dotted.match(address).hasMatch()) << address.toStdString();
    for (const QString& octet : address.split(QLatin1Char('.'))) EXPECT_LE(octet.toInt(), 255) << address.toStdString();
}

TEST(HostInfo, ProgramFileNameHasNoFolder) { EXPECT_EQ(executableFileName(), QStringLiteral("test_platform")); }

TEST(HostInfo, CurrentDirectoryFollowsChanges)
{
    const QString before = currentDirectory();
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    EXPECT_EQ(QDir(currentDirectory()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    QDir::setCurrent(before);
}

}  // namespace
