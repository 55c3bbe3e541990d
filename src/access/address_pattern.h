#pragma once
// The workstation restriction of a user row (QVL_USER_PSW.IPADR): a list of
// addresses or patterns separated by commas, semicolons or blanks.  Each entry
// must match the workstation's whole address; "*" in an entry stands for any
// run of characters (none included), so "10.0.0.*" admits 10.0.0.1 and
// 10.0.0.254 but "10.0.0.12" admits only 10.0.0.12.  No entry at all (NULL,
// empty, only separators) admits every workstation.

#include <QString>

bool AddressPatternAdmits(const QString& pattern, const QString& address);
