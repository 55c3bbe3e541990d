// A workstation that keeps saving new outages, run by the backup tests as a
// second process beside the admin tool: it saves one outage after another
// through the program's own save, prints "saved ID" once each is committed,
// and stops when the stop file appears.  A save that fails ends it with exit
// status 1 and the reason on standard error.
//
//   outage_test_saver FOLDER STOP_FILE     (FOLDER holds the sdku.ini to use)
#include "db/oracle_base.h"
#include "editing/save_outage.h"
#include "platform/day_date.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: outage_test_saver FOLDER STOP_FILE\n", stderr);
        return 2;
    }
    TFOracleBase base(args[1]);
    base.ShowDbErrors = false;
    if (!base.MainWritable) {
        std::fputs("the main server takes no changes\n", stderr);
        return 1;
    }
    for (int n = 0; n < 100000 && !QFileInfo::exists(args[2]); ++n) {
        Undersupply outage;
        outage.Species = 0;
        outage.DateOff = day_date::fromParts(2025, 3, 1 + n % 28, 8, n % 60);
        outage.PodstText = QStringLiteral("ПС %1#").arg(n);
        const SaveOutageResult result = SaveOutage(0, outage, {}, &base);
        if (!result.saved()) {
            std::fprintf(stderr, "save %d failed: %s\n", n, result.detail.toUtf8().constData());
            return 1;
        }
        std::printf("saved %d\n", result.id);
        std::fflush(stdout);
    }
    return 0;
}
