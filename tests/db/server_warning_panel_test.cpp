// The red line of the main window while a server the users may be switched
// to lacks saved changes.

#include "db/forms/server_warning_panel.h"
#include "db/db_test_support.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

TEST(ServerWarningPanel, WholeTextAcrossTheWindowWhileTheReserveIsBehind)
{
    StartFolder folder;
    const TestDatabase db(Backend::Sqlite);
    const auto base = startOneServer(folder, db);
    QMainWindow window;
    window.resize(1200, 400);
    InstallServerWarning(*base, window);
    window.show();

    auto* label = window.findChild<QLabel*>(QStringLiteral("lServerWarning"));
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("tbServerWarning"));
    ASSERT_TRUE(label && bar);
    EXPECT_FALSE(bar->isVisible());

    const QString reason = QStringLiteral(
        "Резервный сервер 127.0.0.1:5432/oik отстаёт: на нём нет сохранённых изменений (2). Они будут "
        "скопированы, когда он станет доступен.");
    base->SetReserveBehind(QStringLiteral("journal"), reason);
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(label->text(), reason);
    // Not cut to the label's narrow preferred width: the whole sentence fits.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(reason));
    EXPECT_EQ(window.statusBar()->currentMessage(), reason);

    base->SetReserveBehind(QStringLiteral("journal"), {});
    ASSERT_TRUE(waitUntil([&] { return !bar->isVisible(); }));
    EXPECT_FALSE(window.statusBar()->isVisible());
}
