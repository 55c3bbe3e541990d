// Entry of the admin tool: creates databases, users and demo data (see
// admin_dispatch.cpp for the command line, admin_command_list.h for the commands).
#include "admin/admin_dispatch.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runAdminTool(QCoreApplication::arguments().mid(1));
}
