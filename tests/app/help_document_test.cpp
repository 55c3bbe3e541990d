// Finding the help document beside the program or in the start folder.

#include "app/help_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(HelpDocument, FirstFolderWithACandidateWins)
{
    QTemporaryDir start, program;
    ASSERT_TRUE(start.isValid() && program.isValid());
    EXPECT_TRUE(FindHelpDocument({start.path(), program.path()}).isEmpty());

    touch(QDir(program.path()).filePath(QStringLiteral("kst.hlp")));
    EXPECT_EQ(FindHelpDocument({start.path(), program.path()}), QDir(program.path()).filePath("kst.hlp"));

    touch(QDir(start.path()).filePath(QStringLiteral("KST.HLP")));
    EXPECT_EQ(FindHelpDocument({start.path(), program.path()}), QDir(start.path()).filePath("KST.HLP"));

    // A document the desktop can show is preferred to the help file itself.
    touch(QDir(start.path()).filePath(QStringLiteral("KST.html")));
    EXPECT_EQ(FindHelpDocument({start.path(), program.path()}), QDir(start.path()).filePath("KST.html"));
    // Other names do not count.
    touch(QDir(program.path()).filePath(QStringLiteral("KST2.pdf")));
    EXPECT_EQ(FindHelpDocument({QString(), program.path()}), QDir(program.path()).filePath("kst.hlp"));
}
