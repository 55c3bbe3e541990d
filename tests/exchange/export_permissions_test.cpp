// Exports hold the company's register: every file the program writes for a
// user (.xls, .xlsx, PDF) is readable by that user alone, whatever the umask,
// and a planted link under the export's name is not written through.

#include "exchange/forms/pdf_file.h"
#include "exchange/register_export.h"
#include "exchange/xls_writer.h"
#include "exchange/xlsx_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Uses lstat, so a symlink reports its own bits and not its target's. The mask keeps the
// permission bits plus setuid, setgid and sticky. A path that cannot be stat'ed yields 0, so a
// missing file fails the 0600 checks instead of passing them.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class ExportPermissions : public testing::Test {
protected:
    // With umask 0022, a file created with the usual default would come out 0644, so a 0600 result
    // must come from the writers themselves. TearDown restores the previous mask so later tests
    // see the process as it was.
    void SetUp() override { oldUmask_ = ::umask(0022); }
    void TearDown() override { ::umask(oldUmask_); }

    XlsSheet sheet() const
    {
        return BuildRegisterSheet(
            {{QStringLiteral("Дата"), QStringLiteral("РЭС")}, {QStringLiteral("10.03.24"), QStringLiteral("Лесной")}},
            QStringLiteral("Ведомость"), QStringLiteral("Итого"));
    }
    // Has the callback shape WritePdfFile takes. It draws one line of Cyrillic text so the PDF has
    // content, ignores the error out-parameter, and returns true to report success.
    static bool printSomething(QPrinter& printer, QString*)
    {
        QPainter painter(&printer);
        painter.drawText(100, 100, QStringLiteral("Ведомость отключений"));
        return true;
    }

    // A fresh temporary directory for each test, removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir_;
    mode_t oldUmask_ = 0;
};

TEST_F(ExportPermissions, EveryExportIsForItsOwnerOnly)
{
    QString error;
    const QString xls = dir_.filePath(QStringLiteral("ведомость.xls"));
    const QString xlsx = dir_.filePath(QStringLiteral("ведомость.xlsx"));
    const QString pdf = dir_.filePath(QStringLiteral("ведомость.pdf"));
    ASSERT_TRUE(WriteXlsWorkbook(xls, sheet(), &error)) << error.toStdString();
    ASSERT_TRUE(WriteXlsxWorkbook(xlsx, sheet(), &error)) << error.toStdString();
    ASSERT_TRUE(WritePdfFile(pdf, &ExportPermissions::printSomething, &error)) << error.toStdString();
    for (const QString& path : {xls, xlsx, pdf}) {
        EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
        // The size check shows each writer produced content, and not just an empty file with the
        // right mode.
        EXPECT_GT(QFile(path).size(), 0) << path.toStdString();
    }
    // Written again over a file others could read: now the owner's alone.
    ::chmod(QFile::encodeName(xls).constData(), 0644);
    ::chmod(QFile::encodeName(pdf).constData(), 0644);
    // Both files were widened to 0644 just above, so these writes must narrow an existing file's
    // mode, not only set it at creation.
    ASSERT_TRUE(WriteXlsWorkbook(xls, sheet(), &error));
    ASSERT_TRUE(WritePdfFile(pdf, &ExportPermissions::printSomething, &error));
    EXPECT_EQ(modeOf(xls), 0600u);
    EXPECT_EQ(modeOf(pdf), 0600u);
}

TEST_F(ExportPermissions, PlantedPartialFileLinkIsReplacedNotFollowed)
{
    const QString victim = dir_.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString xlsx = dir_.filePath(QStringLiteral("a.xlsx"));
    const QString pdf = dir_.filePath(QStringLiteral("a.pdf"));
    // Symlinks to the victim sit at each export's name plus ".part". The test expects the writers
    // to replace them rather than follow them, which the unchanged "precious" content below
    // confirms.
    ASSERT_TRUE(QFile::link(victim, xlsx + QStringLiteral(".part")));
    ASSERT_TRUE(QFile::link(victim, pdf + QStringLiteral(".part")));
    QString error;
    ASSERT_TRUE(WriteXlsxWorkbook(xlsx, sheet(), &error)) << error.toStdString();
    ASSERT_TRUE(WritePdfFile(pdf, &ExportPermissions::printSomething, &error)) << error.toStdString();
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
    // modeOf uses lstat, so a link left at a.xlsx would report the link's own bits, not 0600.
    EXPECT_EQ(modeOf(xlsx), 0600u);
}

}  // namespace
