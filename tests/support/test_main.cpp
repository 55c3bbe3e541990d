// Shared test entry: an offscreen QApplication so that every form can be
// created and driven without a display, then GoogleTest.  The forms see the
// fonts and Qt translations the program installs at start-up.

#include "platform/ui/designed_fonts.h"
#include "platform/ui/qt_translations.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseDesignedFonts();
    InstallQtRussianTranslations(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
