// A register page as it stood, rebuilt from the history: export a page,
// change outages (update, delete, add, move to another page), rebuild the
// page as it stood at the export, and it is the page exported, under a
// caption that says what it is.

#include "register/register_as_of.h"
#include "editing/editing_fixture.h"
#include "exchange/forms/register_export_command.h"
#include "exchange/forms/register_print.h"
#include "platform/ui/string_grid.h"
#include "register/forms/register_as_of_window.h"
#include "register/forms/register_pages.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QThread>

namespace {

class RegisterAsOfTest : public EditingDatabaseTest {
protected:
    void add(int id, int species, DayDate off, const QString& reason, double power)
    {
        StoredOutage outage;
        outage.id = id;
        outage.group = 1;
        outage.res = 1;
        outage.species = species;
        outage.off = off;
        outage.podst = QStringLiteral("ПС %1#").arg(id);
        outage.reason = reason;
        outage.power = power;
        database->insert(outage);
    }
};

struct PageText {
    QVector<QStringList> rows;
    QString title, summary;
};

PageText pageText(const RegisterPages& pages)
{
    return {GridRowTexts(*pages.CurrentGrid()), ActivePageTitle(pages), ActivePageSummary(pages)};
}

TEST_P(RegisterAsOfTest, APageRebuiltAsItStoodAtItsExportIsThePageExported)
{
    add(1, 0, at(2024, 3, 1, 8, 0), QStringLiteral("Гроза#"), 1.5);
    add(2, 0, at(2024, 3, 2, 9, 0), QStringLiteral("Ветер#"), 2);
    add(3, 0, at(2024, 3, 3, 10, 0), QStringLiteral("Гололёд#"), 3.25);
    add(4, 0, at(2024, 3, 4, 11, 0), QStringLiteral("Птица#"), 0.5);
    add(6, 1, at(2024, 3, 6, 12, 0), QStringLiteral("Ливень#"), 4);

    TestStation station(*database, QStringLiteral("DISP-1"), 1);
    ASSERT_TRUE(station.pick(0, 1));
    const PageText exported = pageText(station.pages());
    ASSERT_EQ(exported.rows.size(), 5);  // the header and four outages

    // The history keeps seconds: the changes below come a second later.
    QDateTime moment = QDateTime::currentDateTime();
    moment.setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    while (QDateTime::currentDateTime() < moment.addSecs(1)) QThread::msleep(20);

    for (const char* change : {
             "UPDATE KESTRUNS SET REASON = 'Обрыв#', POWER_NOT_GIVE = 7 WHERE ID_KESTRUNS = 2",
             "UPDATE KESTRUNS SET DEL_PROP = 1 WHERE ID_KESTRUNS = 3",
             "UPDATE KESTRUNS SET SPECIES = 1 WHERE ID_KESTRUNS = 4",
             "UPDATE KESTRUNS SET SPECIES = 0 WHERE ID_KESTRUNS = 6",
         })
        database->db().exec(QString::fromUtf8(change));
    add(5, 0, at(2024, 3, 5, 13, 0), QStringLiteral("Новое#"), 9);
    database->db().exec(QStringLiteral("UPDATE KESTRUNS SET REASON = 'Обрыв#' WHERE ID_KESTRUNS = 1"));
    ASSERT_TRUE(station.pick(0, 1));
    ASSERT_NE(pageText(station.pages()).rows, exported.rows);

    SelectionInputs inputs;
    inputs.species = 0;
    inputs.intervalStart = at(1990, 1, 1);
    inputs.intervalEnd = at(2100, 1, 1);
    inputs.intervalCaption = QStringLiteral("С начала 2024 года");
    TRegisterAsOfWindow window(station.module(), inputs, moment);
    const PageText rebuilt = pageText(*window.Pages);
    EXPECT_EQ(rebuilt.rows, exported.rows);
    EXPECT_EQ(rebuilt.summary, exported.summary);
    EXPECT_EQ(rebuilt.title, RegisterAsOfCaption(moment) + QStringLiteral(". ") + exported.title);
    EXPECT_TRUE(window.Caption->text().contains(QStringLiteral("по истории изменений, только просмотр")));

    // A moment after the changes shows the page as it is now.
    window.MomentEdit->setDateTime(QDateTime::currentDateTime().addSecs(1));
    window.BuildClick();
    EXPECT_EQ(pageText(*window.Pages).rows, pageText(station.pages()).rows);
}

INSTANTIATE_TEST_SUITE_P(Backends, RegisterAsOfTest, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
