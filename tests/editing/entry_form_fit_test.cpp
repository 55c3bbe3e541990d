// The entry form laid out for every species at its fixed client size, with
// the longest values its fields take: nothing covers anything else and no
// label or button loses part of its text.

#include "session/session_state.h"
#include "editing/editing_fixture.h"
#include "editing/forms/digit_mask_edit.h"
#include "editing/forms/edi_form.h"
#include "editing/forms/transfer_commands.h"
#include "support/layout_faults.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

TEST(EntryFormFit, NoControlCoversAnotherOrCutsItsTextOnAnyPage)
{
    QStringList structureList{QStringLiteral("#Центральные электрические сети"), QStringLiteral("$Октябрьский"),
                              QStringLiteral("$Пригородный")};
    for (int species = 0; species < 6; ++species) {
        SCOPED_TRACE(species);
        Undersupply record;
        EditingState state;
        state.EditMode = kEditModeNew;
        state.FormSpecies = species;
        TEdiForm form(LocalStation(record, state, QStringLiteral("PC-T")));
        form.StructureList = &structureList;
        TransferRecord(QStringLiteral("clearform"), form);
        form.FillGroupList();
        form.ComboBox1->setCurrentIndex(1);
        form.ComboBox1Change();
        form.Button1->setText(QStringLiteral("28.12.26"));
        form.Button2->setText(QStringLiteral("23:59"));
        form.Button3->setText(QStringLiteral("30.12.26"));
        form.Button4->setText(QStringLiteral("08:45"));
        form.MaskEdit1->setFieldText(QStringLiteral("99999,99"));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

        EXPECT_EQ(form.size(), QSize(TEdiForm::kClientWidth, TEdiForm::kClientHeight));
        const QStringList faults = LayoutFaults(form);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        form.hide();
    }
}

}  // namespace
