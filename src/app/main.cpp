// Program entry of the outage register.
#include "app/forms/application_startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunApplication(app);
}
