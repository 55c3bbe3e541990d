/*
 * Drives the login dialog. ShowModal first tries a login from the first program parameter;
 * otherwise it fills the user name from the session's temp ini file. It then shows the dialog
 * modally. OK passes the typed name and password to the derived CheckLogin. A nonzero answer
 * closes the dialog as Accepted, and a zero one disables OK for the delay retryDelay_ gives for
 * that many refusals in a row. Each show and each window activation empties the password and picks
 * the field to focus, while Cancel, Escape and closing all go through the overridable
 * CancelBtnClick.
 */
#include "access/forms/login_form.h"

#include "access/command_line_login.h"
#include "access/failed_login.h"
#include "session/session_state.h"
#include "platform/ini_file.h"
#include "platform/ui/dialog_service.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kLoginSection = QStringLiteral("Login");
const QString kNameKey = QStringLiteral("NAME");
}  // namespace

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Регистрация"));
    // A dialog border without title-bar buttons, always on top.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    auto* group = new QGroupBox(this);
    auto* fields = new QFormLayout(group);
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(group);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
    fields->addRow(QStringLiteral("Имя пользователя"), Edit1);
    fields->addRow(QStringLiteral("Пароль"), Edit2);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TLoginForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedWidth(320);

    // Taking the function's address makes FailedLoginDelayMs the default delay. setRetryDelay
    // replaces it, and an empty function means no delay at all (see delayNextTry).
    retryDelay_ = &FailedLoginDelayMs;
    retryTimer_ = new QTimer(this);
    retryTimer_->setSingleShot(true);
    // Single-shot, so OK comes back once per refusal; starting the timer again while it runs
    // replaces the pending wait.
    connect(retryTimer_, &QTimer::timeout, this, [this] { OKBtn->setEnabled(true); });
}

void TLoginForm::delayNextTry()
{
    // The counter is raised before the call, so the first refusal asks for the delay of 1 and the
    // second for the delay of 2. Nothing here resets it, so refusals keep counting over the
    // dialog's life.
    const int delayMs = retryDelay_ ? retryDelay_(++refusalsInARow_) : 0;
    if (delayMs <= 0) return;
    // A timer, not a sleep: the window goes on painting and taking keys,
    // only OK (and Enter, its default) waits.
    OKBtn->setEnabled(false);
    retryTimer_->start(delayMs);
}

void TLoginForm::setCommandLine(const QStringList& parameters)
{
    commandLine_ = parameters;
    commandLineSet_ = true;
}

int TLoginForm::ShowModal()
{
    // Parameters given through setCommandLine win, even an empty list; otherwise the application's
    // arguments are used without the program path.
    const QStringList parameters = commandLineSet_ ? commandLine_ : QCoreApplication::arguments().mid(1);
    if (!parameters.isEmpty() && UseCommandLine) {
        const CommandLineLogin login = SplitCommandLineLogin(parameters.first());
        Edit1->setText(login.user);
        // "user@database" names the user only: the dialog asks for the password.
        if (login.hasPassword) {
            const int result = CheckLogin(Edit1->text(), login.password);
            // A successful command-line login returns without ever showing the dialog. A refusal
            // counts toward the delay and falls through to the dialog with the user name already
            // filled.
            if (result != 0) return result;
            delayNextTry();
        }
    } else {
        const QString tempFile = session().TempFile;
        // Without a temp file the name field is emptied; the name read back is the one OKBtnClick
        // writes.
        Edit1->setText(tempFile.isEmpty() ? QString() : IniFile(tempFile).readString(kLoginSection, kNameKey));
    }
    return dialogs().showModal(*this);
}

void TLoginForm::FormActivate()
{
    Edit2->clear();
    // The password is emptied in every case, but focus moves only in a visible, enabled window.
    if (isVisible() && isEnabled()) {
        if (Edit1->text().isEmpty())
            Edit1->setFocus();
        else
            Edit2->setFocus();
    }
}

void TLoginForm::OKBtnClick()
{
    if (!session().TempFile.isEmpty()) {
        // Only a convenience for the next start: a file that cannot be written
        // must not keep the user out.
        IniFile(session().TempFile).writeString(kLoginSection, kNameKey, Edit1->text());
    }
    // The name is saved before this guard, so it is written even while OK waits; the guard covers
    // direct calls of this slot.
    if (!OKBtn->isEnabled()) return;  // still waiting after a refusal
    // CheckLogin answers nonzero on success and 0 on refusal.
    if (CheckLogin(Edit1->text(), Edit2->text()) != 0) {
        done(QDialog::Accepted);
        return;
    }
    delayNextTry();
}

void TLoginForm::CancelBtnClick() { done(QDialog::Rejected); }

void TLoginForm::EndProgram()
{
    // The start-up sees the request and goes no further.
    programEndRequested_ = true;
    done(QDialog::Rejected);
}

// Escape and closing the window arrive at reject(). Routing them here lets a derived
// CancelBtnClick, such as a confirmation, decide instead of closing at once.
void TLoginForm::reject() { CancelBtnClick(); }

bool TLoginForm::event(QEvent* event)
{
    // The base handles the event first. FormActivate then runs on each activation, so the password
    // is emptied whenever the window comes back to the front.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return handled;
}

void TLoginForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        // Centres the whole frame, title bar included, on the screen's available area.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Runs on show as well as on activation.
    FormActivate();
}
