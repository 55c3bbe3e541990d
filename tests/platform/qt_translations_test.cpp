// Qt's own texts speak Russian: the standard buttons of Qt's dialogs come
// from the catalogue the program installs at start-up (the shared test entry
// installs it the same way).

#include "platform/ui/qt_translations.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

TEST(QtTranslations, CatalogueIsThereAndStandardButtonsAreRussian)
{
    EXPECT_TRUE(InstallQtRussianTranslations(*qApp)) << "Debian package qt6-translations-l10n";
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), QStringLiteral("Открыть"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

}  // namespace
