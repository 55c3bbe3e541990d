/*
 * Typed getters of AdminArguments. Each reads the option's raw text and turns an absent, blank or
 * out-of-range value into an AdminUsageError that names the option.
 */
#include "admin/admin_arguments.h"

#include "admin/admin_command.h"

QString AdminArguments::nonBlankText(const QString& option) const
{
    const QString value = text(option);
    // A value of spaces alone counts as blank, but a good value is returned untrimmed.
    if (value.trimmed().isEmpty()) throw AdminUsageError(QStringLiteral("--%1 must not be empty").arg(option));
    return value;
}

int AdminArguments::integer(const QString& option, int min, int max) const
{
    if (!has(option)) throw AdminUsageError(QStringLiteral("'%1' needs --%2").arg(commandName_, option));
    bool ok = false;
    // Parsing as 64-bit lets a value beyond int range fail the bounds check instead of wrapping.
    const qlonglong value = text(option).toLongLong(&ok);
    if (!ok || value < min || value > max)
        throw AdminUsageError(QStringLiteral("--%1 must be an integer from %2 to %3, not '%4'")
                                  .arg(option)
                                  .arg(min)
                                  .arg(max)
                                  .arg(text(option)));
    return static_cast<int>(value);
}

std::optional<int> AdminArguments::optionalInteger(const QString& option, int min, int max) const
{
    // An absent option gives nothing, but a present bad value still throws through integer().
    if (!has(option)) return std::nullopt;
    return integer(option, min, max);
}
