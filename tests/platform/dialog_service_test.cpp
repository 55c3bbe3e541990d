// The dialog service: the scripted one that tests install, the guard that
// reports its failures, and the texts of the real message box.

#include "platform/ui/dialog_service.h"
#include "platform/ui/scripted_dialog_service.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <bitset>
#include <cstdlib>

#include "qt_print.h"

namespace {

const QString kWarning = QStringLiteral("Предупреждение");
const QString kConfirm = QStringLiteral("Подтверждение");

TEST(ScriptedDialogService, ExpectedPromptsAreAnsweredInOrder)
{
    ScriptedDialogService service;
    // Expectations are consumed strictly in the order they were queued, and each prompt must match
    // the next pending one.
    service.expectMessage(kConfirm, "Удалить запись?", MessageButton::Yes);
    // The Containing variant matches on part of the text; the message shown below is longer than
    // the scripted fragment.
    service.expectMessageContaining(kWarning, "занята", MessageButton::Ok);
    service.expectInput("Поиск", "Название:", QString("Южная"));
    // nullopt scripts an input prompt that the user cancels.
    service.expectInput("Поиск", "Название:", std::nullopt);
    service.expectOpenFile("/tmp/in.cut");
    service.expectSaveFile("/tmp/out.xls");
    service.expectPrint(true);

    // The scripted Yes wins over the default button No that is passed in.
    EXPECT_EQ(service.message(nullptr, kConfirm, "Удалить запись?", MessageIcon::Question,
                              MessageButton::Yes | MessageButton::No, MessageButton::No),
              MessageButton::Yes);
    EXPECT_EQ(service.message(nullptr, kWarning, "Запись занята на ПК-1", MessageIcon::Warning, MessageButton::Ok),
              MessageButton::Ok);
    EXPECT_EQ(service.inputText(nullptr, "Поиск", "Название:", ""), QString("Южная"));
    EXPECT_EQ(service.inputText(nullptr, "Поиск", "Название:", "x"), std::nullopt);
    EXPECT_EQ(service.openFileName(nullptr, "Открыть", "/tmp", "*.cut"), "/tmp/in.cut");
    EXPECT_EQ(service.saveFileName(nullptr, "Сохранить", "/tmp/a.xls", "*.xls"), "/tmp/out.xls");
    QPrinter printer;
    EXPECT_TRUE(service.printDialog(nullptr, printer));

    EXPECT_TRUE(service.allConsumed());
    EXPECT_TRUE(service.failures().isEmpty()) << service.failures().join("\n").toStdString();

    const auto& history = service.history();
    // The history keeps one record per prompt, in order, with the icon, buttons, default button,
    // text, initial value and filter it was called with.
    ASSERT_EQ(history.size(), 7u);
    EXPECT_EQ(history[0].icon, MessageIcon::Question);
    EXPECT_EQ(history[0].buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(history[0].defaultButton, MessageButton::No);
    EXPECT_EQ(history[1].text, "Запись занята на ПК-1");
    EXPECT_EQ(history[1].icon, MessageIcon::Warning);
    EXPECT_EQ(history[3].initial, "x");
    EXPECT_EQ(history[4].filter, "*.cut");
    EXPECT_EQ(history[5].initial, "/tmp/a.xls");
    EXPECT_EQ(history[6].kind, PromptKind::Print);
    // expected marks a prompt that matched an expectation.
    for (const auto& prompt : history) EXPECT_TRUE(prompt.expected);
}

struct FallbackCase {
    MessageButtons buttons;
    MessageButton answer;
};

TEST(ScriptedDialogService, UnexpectedMessageIsAFailureAnsweredSafely)
{
    // An unexpected box gets the least committing answer on offer: Cancel if present, otherwise
    // No, otherwise Ok.
    const FallbackCase cases[] = {
        {MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel},
        {MessageButton::Yes | MessageButton::No, MessageButton::No},
        {MessageButton::Ok, MessageButton::Ok},
        {MessageButton::Ok | MessageButton::Cancel, MessageButton::Cancel},
    };
    for (const auto& c : cases) {
        ScriptedDialogService service;
        EXPECT_EQ(service.message(nullptr, kWarning, "Нежданно", MessageIcon::Warning, c.buttons), c.answer);
        // Each unexpected prompt adds exactly one failure, and the failure text quotes the
        // message.
        ASSERT_EQ(service.failures().size(), 1);
        EXPECT_TRUE(service.failures()[0].contains("Нежданно"));
        EXPECT_FALSE(service.history().back().expected);
    }
}

TEST(ScriptedDialogService, OtherPromptsUnexpectedAreRefused)
{
    ScriptedDialogService service;
    QPrinter printer;
    QDialog form;
    // Without expectations the other prompts refuse: no text, no file name, no printing, and a
    // rejected modal form; each refusal adds one failure.
    EXPECT_EQ(service.inputText(nullptr, "a", "b", "c"), std::nullopt);
    EXPECT_EQ(service.openFileName(nullptr, "a", "", ""), QString());
    EXPECT_EQ(service.saveFileName(nullptr, "a", "", ""), QString());
    EXPECT_FALSE(service.printDialog(nullptr, printer));
    EXPECT_EQ(service.showModal(form), QDialog::Rejected);
    EXPECT_EQ(service.failures().size(), 5);
}

TEST(ScriptedDialogService, MismatchedPromptLeavesTheExpectationInPlace)
{
    struct Case {
        const char* why;
        QString caption;
        QString text;
    };
    // The caption must be equal and, for expectMessage, the whole text too; a prefix such as
    // "Текс" does not match.
    const Case cases[] = {
        {"other caption", QStringLiteral("Ошибка"), QStringLiteral("Текст")},
        {"other text", kWarning, QStringLiteral("Текст!")},
        {"text only partly equal", kWarning, QStringLiteral("Текс")},
    };
    for (const auto& c : cases) {
        ScriptedDialogService service;
        service.expectMessage(kWarning, "Текст", MessageButton::Ok);
        service.message(nullptr, c.caption, c.text, MessageIcon::Warning, MessageButton::Ok);
        EXPECT_EQ(service.failures().size(), 1) << c.why;
        // A mismatch does not consume the expectation, so it stays pending for the next prompt.
        EXPECT_FALSE(service.allConsumed()) << c.why;
        EXPECT_EQ(service.pending().size(), 1) << c.why;
    }

    ScriptedDialogService wrongKind;
    wrongKind.expectOpenFile("/tmp/x");
    // An open-file expectation does not answer a save-file prompt.
    wrongKind.saveFileName(nullptr, "Сохранить", "", "");
    EXPECT_EQ(wrongKind.failures().size(), 1);
    EXPECT_FALSE(wrongKind.allConsumed());
}

TEST(ScriptedDialogService, AnswerThatIsNotAButtonOfTheBoxFails)
{
    ScriptedDialogService service;
    service.expectMessage(kConfirm, "Сохранить?", MessageButton::Yes);
    // The scripted Yes is not among Ok | Cancel, so the fallback Cancel is returned and a failure
    // is recorded.
    EXPECT_EQ(service.message(nullptr, kConfirm, "Сохранить?", MessageIcon::Question,
                              MessageButton::Ok | MessageButton::Cancel),
              MessageButton::Cancel);
    EXPECT_EQ(service.failures().size(), 1);
}

// A small form standing in for the program's dialogs.
class NameForm : public QDialog {
public:
    NameForm()
    {
        // expectModal finds the form by this object name.
        setObjectName("TNameForm");
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        // An empty name shows a warning through dialogs() and leaves the form open; only a
        // non-empty name accepts.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (edit->text().isEmpty()) {
                dialogs().message(this, kWarning, "Введите имя", MessageIcon::Warning, MessageButton::Ok);
                return;
            }
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    void showEvent(QShowEvent* event) override
    {
        // Counts shows so the test can check that showModal showed the form exactly once.
        ++shows;
        QDialog::showEvent(event);
    }
    QLineEdit* edit;
    QDialogButtonBox* buttons;
    int shows = 0;
};

TEST(ScriptedDialogService, ModalFormIsHandedToTheTestWithNestedPrompts)
{
    NameForm form;
    {
        ScriptedDialogs scripted;
        // The handler runs while the form is visible; what it returns becomes the result of
        // showModal.
        scripted->expectModal("TNameForm", [](QDialog& dialog) {
            auto& nameForm = dynamic_cast<NameForm&>(dialog);
            EXPECT_TRUE(nameForm.isVisible());
            // This click raises the nested warning, which is answered by the expectation queued
            // after this one.
            nameForm.buttons->button(QDialogButtonBox::Ok)->click();  // empty: refused with a message
            EXPECT_TRUE(nameForm.isVisible());
            nameForm.edit->setText("Петров");
            nameForm.buttons->button(QDialogButtonBox::Ok)->click();
            return nameForm.result();
        });
        scripted->expectMessage(kWarning, "Введите имя", MessageButton::Ok);
        EXPECT_EQ(dialogs().showModal(form), QDialog::Accepted);
        // The two history entries are the modal form and the nested warning.
        EXPECT_EQ(scripted->history().size(), 2u);
    }
    // When the ScriptedDialogs block ends, the form has been shown once, is hidden again, and
    // keeps the typed text.
    EXPECT_EQ(form.shows, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.edit->text(), "Петров");
}

TEST(ScriptedDialogService, ModalFormMatchesByClassNameToo)
{
    QDialog form;  // no object name
    ScriptedDialogs scripted;
    // With no object name the form is matched by its class name, and the handler's 7 is passed
    // through as the result.
    scripted->expectModal("QDialog", [](QDialog&) { return 7; });
    EXPECT_EQ(dialogs().showModal(form), 7);
    EXPECT_FALSE(form.isVisible());
}

TEST(ScriptedDialogService, PrintAnswerCanPrepareThePrinter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("register.pdf");
    ScriptedDialogs scripted;
    // The callback gets the printer before the scripted answer is returned, so setup applies even
    // when the answer is false.
    scripted->expectPrint(false, [&](QPrinter& printer) { printer.setOutputFileName(pdf); });
    QPrinter printer;
    EXPECT_FALSE(dialogs().printDialog(nullptr, printer));
    EXPECT_EQ(printer.outputFileName(), pdf);
}

TEST(ScriptedDialogs, GuardInstallsAndRestoresTheService)
{
    // The guard swaps its own service in and puts back whatever was installed before when it goes
    // out of scope.
    DialogService* before = &DialogService::instance();
    {
        ScriptedDialogs scripted;
        EXPECT_EQ(&DialogService::instance(), &scripted.service());
    }
    EXPECT_EQ(&DialogService::instance(), before);
}

TEST(ScriptedDialogs, GuardFailsTheTestOnUnexpectedOrMissingPrompts)
{
    // When the guard is destroyed, an unexpected prompt or an unconsumed expectation is reported
    // as a non-fatal test failure that quotes the text.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs scripted;
            dialogs().message(nullptr, "Ошибка", "Сбой", MessageIcon::Error, MessageButton::Ok);
        },
        "Сбой");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs scripted;
            scripted->expectMessage("Информация", "Готово", MessageButton::Ok);
        },
        "Готово");
}

// The real message box: Russian button texts, the caption, the icon, and
// the answer of the button pressed.
struct QtBoxCase {
    MessageButtons buttons;
    QString press;  // button text to click; empty: press Esc
    MessageButton expected;
};

TEST(QtDialogService, MessageBoxShowsRussianButtons)
{
    // With nullptr installed, dialogs() shows a real QMessageBox; the previous service is put back
    // at the end.
    DialogService* previous = DialogService::install(nullptr);
    const QtBoxCase cases[] = {
        {MessageButton::Yes | MessageButton::No, QStringLiteral("&Да"), MessageButton::Yes},
        {MessageButton::Yes | MessageButton::No, QStringLiteral("&Нет"), MessageButton::No},
        {MessageButton::Ok | MessageButton::Cancel, QStringLiteral("Отмена"), MessageButton::Cancel},
        {MessageButton::Ok, QStringLiteral("OK"), MessageButton::Ok},
        {MessageButton::Ok | MessageButton::Cancel, QString(), MessageButton::Cancel},
        {MessageButton::Ok, QString(), MessageButton::Ok},
        // Esc is no answer to a question: not "&Нет", which may throw work away.
        {MessageButton::Yes | MessageButton::No, QString(), MessageButton::NoButton},
    };
    for (const auto& c : cases) {
        QStringList texts;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // A zero-delay timer fires inside the box's own event loop. It finds the box as the active
        // modal widget, records what it shows, and then presses Esc or clicks the button with the
        // matching text, which ends message().
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* button : box->buttons()) texts << button->text();
            if (c.press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* button : box->buttons())
                if (button->text() == c.press) button->click();
        });
        EXPECT_EQ(dialogs().message(nullptr, kWarning, "Текст", MessageIcon::Warning, c.buttons), c.expected);
        EXPECT_EQ(title, kWarning);
        EXPECT_EQ(icon, QMessageBox::Warning);
        // The number of buttons shown must equal the number of flags set in buttons, e.g. Yes | No
        // gives 2.
        EXPECT_EQ(texts.size(), int(std::bitset<8>(c.buttons.toInt()).count()));
        if (!c.press.isEmpty()) EXPECT_TRUE(texts.contains(c.press)) << texts.join(",").toStdString();
    }
    DialogService::install(previous);
}

}  // namespace

namespace {

TEST(QtDialogService, BoxOfAHiddenWindowStandsInTheMiddleOfTheScreen)
{
    // The command-line login reports a refusal while its own window is hidden.
    DialogService* previous = DialogService::install(nullptr);
    QWidget hiddenOwner;
    // The owner is never shown, so centring on it would place the box near the top-left corner.
    hiddenOwner.setGeometry(0, 0, 300, 200);
    QRect shown;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        shown = box->frameGeometry();
        // Closing the box ends the modal loop so that message() returns.
        box->close();
    });
    dialogs().message(&hiddenOwner, kWarning, "Пользователь не найден", MessageIcon::Error, MessageButton::Cancel);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The box's centre must be within 2 pixels of the primary screen's available area's centre.
    EXPECT_LE(std::abs(shown.center().x() - screen.center().x()), 2) << shown.x();
    EXPECT_LE(std::abs(shown.center().y() - screen.center().y()), 2) << shown.y();
    DialogService::install(previous);
}

}  // namespace
