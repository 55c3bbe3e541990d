// Entry of the admin tool: creates databases, users and demo data (see
// admin_dispatch.cpp for the command line, admin_command_list.h for the commands).
#include "admin/admin_dispatch.h"
#include "platform/ui/designed_fonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Qt's notes about the platform (runtime folder, fonts, printing) would break
// the tool's one-line messages; only its critical and fatal messages are kept.
void keepOnlySeriousQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "outage-admin: %s\n", message.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    // Only the report lays out and prints register grids, which needs the GUI
    // library (on the offscreen platform: the tool never shows a window).
    if (argc > 1 && qstrcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(keepOnlySeriousQtMessages);
        QApplication app(argc, argv);
        UseDesignedFonts();  // the same faces as the program's printout
        return runAdminTool(QCoreApplication::arguments().mid(1));
    }
    QCoreApplication app(argc, argv);
    return runAdminTool(QCoreApplication::arguments().mid(1));
}
