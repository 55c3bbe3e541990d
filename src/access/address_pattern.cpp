#include "access/address_pattern.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Whole-text match with "*" as the only wildcard; letters compared without
// regard to case (host names).
bool entryMatches(QStringView entry, QStringView address)
{
    // The classic two-pointer walk: remember the last "*" and where it started
    // matching, and let it swallow one more character on a mismatch.
    qsizetype e = 0, a = 0, star = -1, starAt = 0;
    while (a < address.size()) {
        if (e < entry.size() && entry[e] == u'*') {
            star = e++;
            starAt = a;
        } else if (e < entry.size() && entry[e].toCaseFolded() == address[a].toCaseFolded()) {
            ++e;
            ++a;
        } else if (star >= 0) {
            e = star + 1;
            a = ++starAt;
        } else {
            return false;
        }
    }
    while (e < entry.size() && entry[e] == u'*') ++e;
    return e == entry.size();
}

}  // namespace

bool AddressPatternAdmits(const QString& pattern, const QString& address)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList entries = pattern.split(separators, Qt::SkipEmptyParts);
    if (entries.isEmpty()) return true;
    const QString own = address.trimmed();
    for (const QString& entry : entries)
        if (entryMatches(entry, own)) return true;
    return false;
}
