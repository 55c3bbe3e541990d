#include "platform/ui/dialog_service.h"

#include "platform/ui/window_placement_qt.h"

#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>

namespace {

struct ButtonText {
    MessageButton button;
    QMessageBox::StandardButton standard;
    const char16_t* text;
};

// Button order and texts of the system's message boxes.
const ButtonText kButtons[] = {
    {MessageButton::Yes, QMessageBox::Yes, u"&Да"},
    {MessageButton::No, QMessageBox::No, u"&Нет"},
    {MessageButton::Ok, QMessageBox::Ok, u"OK"},
    {MessageButton::Cancel, QMessageBox::Cancel, u"Отмена"},
};

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The answer when a box is closed without a button (Esc or the close box):
// Cancel, else no answer to a Yes/No question, else Ok.
MessageButton closeAnswer(MessageButtons buttons)
{
    if (buttons.testFlag(MessageButton::Cancel)) return MessageButton::Cancel;
    if (buttons.testFlag(MessageButton::Yes) || buttons.testFlag(MessageButton::No)) return MessageButton::NoButton;
    return MessageButton::Ok;
}

// A box whose owner is hidden (the login while it checks the command line)
// would be centred on that hidden window, at the top left of the screen.
// Such a box goes to the middle of the screen under the pointer instead,
// then near the pointer and inside the desktop as the program's dialogs do.
QWidget* visibleOwner(QWidget* parent) { return parent != nullptr && parent->window()->isVisible() ? parent : nullptr; }

void placeOwnerless(QDialog& box)
{
    box.adjustSize();
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect bounds = box.frameGeometry();
    bounds.moveCenter(screen->availableGeometry().center());
    box.move(bounds.topLeft());
    PlaceNearPointer(&box);
    FitIntoDesktop(&box);
}

// A message box that Esc and the close box only close.  Qt's own box would
// press "&Нет" of a Yes/No question, and "No" to "Вы не забыли сохранить
// запись?" throws away what was typed.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

class QtDialogService final : public DialogService {
public:
    MessageButton message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                          MessageButtons buttons, MessageButton defaultButton) override
    {
        if (buttons == MessageButtons()) buttons = MessageButton::Ok;
        QWidget* owner = visibleOwner(parent);
        MessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, owner);
        for (const ButtonText& entry : kButtons) {
            if (!buttons.testFlag(entry.button)) continue;
            QPushButton* button = box.addButton(entry.standard);
            button->setText(QString::fromUtf16(entry.text));
            if (entry.button == defaultButton) box.setDefaultButton(button);
        }
        if (owner == nullptr) placeOwnerless(box);
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        for (const ButtonText& entry : kButtons)
            if (entry.standard == clicked && buttons.testFlag(entry.button)) return entry.button;
        return closeAnswer(buttons);
    }

    std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& initial) override
    {
        QInputDialog dialog(parent);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(initial);
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Отмена"));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& initialPath, const QString& filter,
                         QString* selectedFilter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, initialPath, filter, selectedFilter);
    }

    bool printDialog(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    int showModal(QDialog& form) override { return form.exec(); }
};

QtDialogService& qtService()
{
    static QtDialogService service;
    return service;
}

DialogService* installed = nullptr;

}  // namespace

DialogService& DialogService::instance() { return installed ? *installed : qtService(); }

DialogService* DialogService::install(DialogService* service)
{
    DialogService* previous = installed ? installed : &qtService();
    installed = service;
    return previous;
}
