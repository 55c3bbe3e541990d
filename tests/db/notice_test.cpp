// The notice "Обмен с сервером" and the hooks that show it from the auto-connect tick.

#include "db/db_test_support.h"
#include "db/forms/database_ui.h"
#include "db/forms/mes_connect_form.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

TEST(TFMesConnect, TextsAndLook)
{
    TFMesConnect notice;
    EXPECT_EQ(notice.windowTitle(), "Обмен с сервером");
    EXPECT_EQ(notice.lNoMainSrv->text(), "Отсутсвует основной сервер баз данных ");
    EXPECT_EQ(notice.Label2->text(), "Пожалуйста, подождите...");
    EXPECT_EQ(notice.Label3->text(), "За дополнительной информацией обращайтесь к администратору ОИК! ");
    EXPECT_TRUE(notice.Label3->wordWrap());
    EXPECT_EQ(notice.Button1->text(), "Выход с программы");
    EXPECT_EQ(notice.palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(notice.size(), QSize(332, 138));
    const Qt::WindowFlags flags = notice.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(notice.Shown);
}

// A module with auto-connect on whose main server is missing: every tick
// finds it missing.
class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeIni("[Timer]\nAutoConnect=1\n");  // SERVER_OIK.db does not exist
        base = startModule(folder);
        base->Timer().stop();  // the test drives the ticks itself
        InstallDatabaseUi(*base, [this] { ++endRequests; });
    }

    StartFolder folder;
    std::unique_ptr<TFOracleBase> base;
    int endRequests = 0;
};

// While the notice is up, further ticks neither close it nor show a second one;
// Escape and the window's close do not close it; "Выход с программы" ends the
// program and the modal show.
TEST_F(NoticeTest, OnlyLeavingTheProgramClosesItWhileTheServerIsMissing)
{
    ASSERT_TRUE(base->AutoConnect);
    ASSERT_FALSE(base->MainAlive);
    ScriptedDialogs dialogs;
    bool seen = false;
    dialogs->expectModal("FMesConnect", [&](QDialog& dialog) {
        auto& notice = dynamic_cast<TFMesConnect&>(dialog);
        seen = true;
        EXPECT_TRUE(notice.Shown);
        EXPECT_TRUE(base->Hooks().noticeShown());
        for (int tick = 0; tick < 3; ++tick) base->TimerAutoConnectTimer();
        notice.reject();
        notice.close();
        EXPECT_TRUE(notice.isVisible());
        EXPECT_EQ(endRequests, 0);
        notice.Button1->click();
        EXPECT_EQ(endRequests, 1);
        EXPECT_FALSE(notice.isVisible());
        return notice.result();
    });
    base->TimerAutoConnectTimer();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(base->Hooks().noticeShown());
}

}  // namespace

namespace {

// With the real timer and the real modal show: the timer keeps ticking while
// the notice is up, so the tick that finds the server back can close it.
TEST(AutoConnectTimer, NoticeComesAndGoesWhileTheTimerRuns)
{
    TestDatabase db(Backend::Sqlite);
    setSrv(db, 0, 1, 0);
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));  // the file alone is copied below
    StartFolder folder;
    folder.writeIni("[Timer]\nAutoConnect=1\n[Alias]\nSERVER_NAME=register\n");  // register.db is missing
    const auto base = startModule(folder);
    ASSERT_FALSE(base->MainAlive);
    ASSERT_TRUE(base->Timer().isActive());
    InstallDatabaseUi(*base, [] { ADD_FAILURE() << "the program was asked to end"; });

    bool noticeSeen = false, serverBack = false;
    QElapsedTimer clock;
    clock.start();
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (base->Hooks().noticeShown() && !noticeSeen) {
            noticeSeen = true;
            // The server appears: its database file is put in place.
            serverBack = QFile::copy(db.connectId(), folder.path() + "/register.db");
        }
        if (clock.elapsed() > 30000 && base->Hooks().noticeShown()) {
            ADD_FAILURE() << "the notice stayed up";
            base->Hooks().closeNotice();
        }
    });
    probe.start();
    EXPECT_TRUE(waitUntil([&] { return noticeSeen && !base->Hooks().noticeShown() && base->MainAlive; }, 30000));
    EXPECT_TRUE(serverBack);
}

}  // namespace
