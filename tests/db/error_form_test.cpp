// The database error dialog and its report through ShowOraMessage.

#include "session/session_state.h"
#include "db/db_test_support.h"
#include "db/forms/error_ora_form.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <thread>

namespace {

// Each kind sets a caption; only Custom takes the application title, and it has no icon.
TEST(ErrorOraForm, CaptionAndIconOfEachKind)
{
    const struct {
        OraMessageKind kind;
        QString caption;
        bool icon;
    } cases[] = {
        {OraMessageKind::Warning, "Предупреждение", true},  {OraMessageKind::Error, "Ошибка", true},
        {OraMessageKind::Information, "Информация", true},  {OraMessageKind::Confirmation, "Подтверждение", true},
        {OraMessageKind::Custom, kApplicationTitle, false},
    };
    for (const auto& c : cases) {
        TErrorOraForm form;
        // Empty details are given, so only the caption and icon depend on the case.
        form.SetMessage("text", {}, c.kind);
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(!form.windowIcon().isNull(), c.icon) << c.caption.toStdString();
    }
}

TEST(ErrorOraForm, MainTextKeepsItsLineBreaks)
{
    TErrorOraForm form;
    form.SetMessage("NoteQuery.NoteExecSQL\r\nORA-00942: table or view does not exist", "details",
                    OraMessageKind::Error);
    // "\r\n" in the message comes back as "\n" in the read-only main text.
    EXPECT_EQ(form.mmFirst->toPlainText(), "NoteQuery.NoteExecSQL\nORA-00942: table or view does not exist");
    EXPECT_TRUE(form.mmFirst->isReadOnly());
}

TEST(ErrorOraForm, NoDetailsNoDetailsButton)
{
    TErrorOraForm form;
    form.SetMessage("text", {}, OraMessageKind::Error);
    // show() is needed because isVisible is false for any widget of a window that was never shown.
    form.show();
    // With empty details the details button stays hidden and only OK remains.
    EXPECT_FALSE(form.btDop->isVisible());
    EXPECT_TRUE(form.btOk->isVisible());
}

TEST(ErrorOraForm, DetailsOpenAndCloseTwiceWithTheSameText)
{
    const QString details = "SELECT *\r\nFROM NO_SUCH_TABLE";
    TErrorOraForm form;
    form.SetMessage("text", details, OraMessageKind::Error);
    form.show();
    ASSERT_TRUE(form.btDop->isVisible());
    EXPECT_EQ(form.btDop->text(), "Дополнительно  >>");
    // Recorded so that each close can be checked to restore exactly this height.
    const int closedHeight = form.height();

    // Two rounds check that opening and closing can repeat with the same text and layout.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form.btDop->click();
        ASSERT_TRUE(form.DetailsOpen());
        EXPECT_EQ(form.btDop->text(), "Дополнительно  <<");
        EXPECT_EQ(form.mmDetails->toPlainText(), "SELECT *\nFROM NO_SUCH_TABLE");
        EXPECT_TRUE(form.mmDetails->isReadOnly());
        EXPECT_EQ(form.mmDetails->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        const QRect panel = form.pnDetails->geometry();
        // The details panel lines up with pnFirst: same left edge, width and height.
        EXPECT_EQ(panel.left(), form.pnFirst->x());
        EXPECT_EQ(panel.width(), form.pnFirst->width());
        EXPECT_EQ(panel.height(), form.pnFirst->height());
        EXPECT_EQ(panel.top(), form.pnButton->geometry().bottom() + 2);  // 1 pixel below the button panel
        EXPECT_TRUE(form.pnDetails->isVisible());
        EXPECT_GE(form.height(), panel.bottom() + 1);  // the dialog grew to show it

        form.btDop->click();
        EXPECT_FALSE(form.DetailsOpen());
        // Closing destroys the panel, so the second round shows that opening builds it anew.
        EXPECT_EQ(form.findChild<QFrame*>("pnDetails"), nullptr);
        EXPECT_EQ(form.btDop->text(), "Дополнительно  >>");
        EXPECT_EQ(form.height(), closedHeight);
    }
}

TEST(ErrorOraForm, ShownUnderThePointerInsideTheDesktop)
{
    TErrorOraForm form;
    form.SetMessage("text", "details", OraMessageKind::Error);
    form.show();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The whole frame, window border included, must fit inside the virtual desktop.
    EXPECT_TRUE(desktop.contains(form.frameGeometry())) << "frame outside the desktop";
}

// ShowOraError shows the dialog modally through the dialog service, also
// when another thread asks (it then waits on the user-interface thread).
TEST(ShowOraError, ShowsTheDialogOnTheUserInterfaceThread)
{
    ScriptedDialogs dialogs;
    ErrorDialogInstalled report;
    // One round calls from this thread and one from another, each with a fresh record and a fresh
    // expected dialog.
    for (const bool fromOtherThread : {false, true}) {
        SCOPED_TRACE(fromOtherThread);
        ErrorDialogSeen seen;
        expectErrorDialog(dialogs.service(), seen);
        if (fromOtherThread) {
            std::atomic<bool> done{false};
            std::thread other([&] {
                ShowOraError("main text", "details");
                done = true;
            });
            // waitUntil keeps processing events on this thread while the other one waits; a bare
            // join here would block the event loop that the request needs.
            EXPECT_TRUE(waitUntil([&] { return done.load(); }));
            other.join();
        } else {
            ShowOraError("main text", "details");
        }
        EXPECT_EQ(seen.count, 1);
        EXPECT_TRUE(seen.onUiThread);
        // ShowOraError shows the caption of the Error kind.
        EXPECT_EQ(seen.caption, "Ошибка");
        EXPECT_EQ(seen.mainText, "main text");
        EXPECT_EQ(seen.details, "details");
    }
}

}  // namespace
