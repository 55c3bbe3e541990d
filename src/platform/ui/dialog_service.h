#pragma once
// Every message box, input box, file dialog, print dialog and modal show of a
// form goes through one service.  Production shows Qt dialogs; tests install a
// scripted service that answers prompts in a stated order and fails on any
// prompt it did not expect.

#include <QFlags>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

enum class MessageIcon { None, Warning, Error, Information, Question };

enum class MessageButton {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,  // shown as "Отмена"
    Yes = 0x4,     // shown as "&Да"
    No = 0x8,      // shown as "&Нет"
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows a message box; returns the button pressed.  Esc or the close box
    // answers Cancel when the box has it, NoButton (no answer) when it asks
    // Yes or No, otherwise Ok.
    virtual MessageButton message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                                  MessageButtons buttons, MessageButton defaultButton = MessageButton::NoButton) = 0;
    // Input box: the edited text, or nothing when cancelled.
    virtual std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                             const QString& initial) = 0;
    // File dialogs: the chosen path, or empty when cancelled.  The save
    // dialog also tells, in *selectedFilter, which of the filter's types
    // ("Excel (*.xls)") the user chose.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& initialPath,
                                 const QString& filter, QString* selectedFilter = nullptr) = 0;
    // Print dialog over the given printer; true when the user accepted.
    virtual bool printDialog(QWidget* parent, QPrinter& printer) = 0;
    // Shows a form modally and returns its result code.
    virtual int showModal(QDialog& form) = 0;

    // The service in force (a Qt one unless a test installed another).
    static DialogService& instance();
    // Installs a service (nullptr restores the Qt one); returns the previous.
    static DialogService* install(DialogService* service);
};

inline DialogService& dialogs() { return DialogService::instance(); }
