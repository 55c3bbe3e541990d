/*
 * Splits the login with NextToken: the user up to the first "/", then the password from the rest
 * up to "@".
 */
#include "access/command_line_login.h"

#include "platform/next_token.h"

CommandLineLogin SplitCommandLineLogin(const QString& parameter)
{
    CommandLineLogin login;
    int position = 1;
    login.user = NextToken(parameter, QLatin1Char('/'), position);
    const QString rest = position != 0 ? NextToken(parameter, QLatin1Char('/'), position) : QString();
    int restPosition = 1;
    login.password = NextToken(rest, QLatin1Char('@'), restPosition);
    login.hasPassword = parameter.contains(QLatin1Char('/'));
    // Without a "/", the single token may still carry "@database", so it is cut at the first "@".
    if (!login.hasPassword) login.user = login.user.section(QLatin1Char('@'), 0, 0);
    return login;
}
