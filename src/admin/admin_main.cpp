// Entry of the admin tool: creates databases, users and demo data (see
// admin_dispatch.cpp for the command line, admin_command_list.h for the commands).
#include "admin/admin_dispatch.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The reports lay out and print register grids, which needs the GUI
    // library; the tool itself never shows a window, also without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runAdminTool(QCoreApplication::arguments().mid(1));
}
