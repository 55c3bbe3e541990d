#pragma once
// What the program needs to know about the machine it runs on.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The host name, at most 31 characters; it marks the records this
// workstation has open.  A machine without a host name uses its address
// instead, so that the mark is never empty.
QString computerName();
// The busy-mark name from a host name and the workstation's address: the host
// name cut to 31 characters, or the address when the host name is blank.
QString workstationMarkName(const QString& hostName, const QString& address);

// The workstation's LAN address as "a.b.c.d": the first IPv4 address of a
// network interface that is up and is neither loopback nor link-local; when
// there is none, the first IPv4 address the host name resolves to; when that
// fails too, "Неизвестный".
QString hostIPv4Address();

// One network interface as the system lists it.
struct NetworkInterfaceFacts {
    bool up = false;
    bool loopback = false;
    QStringList addresses;  // IPv4 and IPv6, as text
};
// The rule of hostIPv4Address over a list of interfaces, in the system's
// order: nothing when no interface offers such an address.
std::optional<QString> chooseLanAddress(const std::vector<NetworkInterfaceFacts>& interfaces);

QString currentDirectory();
// The running program's file name without its folder (with its extension, if any).
QString executableFileName();
