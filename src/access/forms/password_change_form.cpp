/*
 * Builds and runs the dialog where the logged-in user changes the own login name and password.
 * Each show and each activation positions the dialog and reloads the user's row by the session's
 * UserTabNum. That reload fills the read-only full name and the login name and empties the three
 * password fields. Save checks the new password against its repetition locally first, then passes
 * the name, current password and new password to ChangeOwnPassword. Only success closes the dialog
 * as Accepted, and the name field is locked when the module logs users on with roles of their own.
 */
#include "access/forms/password_change_form.h"

#include "access/own_login_row.h"
#include "session/session_state.h"
#include "db/oracle_base.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/window_placement_qt.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Every field label gets this bold 15-pixel navy font.
QLabel* MakeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Times New Roman Cyr"));
    font.setPixelSize(15);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));  // navy
    label->setPalette(palette);
    return label;
}

// maxLength limits typing only; password fields show '*' for every character.
QLineEdit* MakeEdit(const QString& name, int maxLength, bool password, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*'
    }
    return edit;
}

// Shows a stored value whole: the limit applies to typing, and a longer value
// written by another program must not be cut (and saved cut).
void ShowStored(QLineEdit* edit, int limit, const QString& value)
{
    // For example, a stored name of 12 characters with a limit of 10 gets maxLength 12 and shows
    // whole, while a 6-character value keeps the limit of 10.
    edit->setMaxLength(qMax(limit, static_cast<int>(value.size())));
    edit->setText(value);
}

}  // namespace

TFormChang::TFormChang(TFOracleBase* base, QWidget* parent) : QDialog(parent), base_(base)
{
    setObjectName(QStringLiteral("FormChang"));
    setProperty("helpContext", 63000);
    setWindowTitle(QStringLiteral("Изменение пароля"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    Label1 = MakeLabel(QStringLiteral("Фамилия И.О. :"), this);
    Label2 = MakeLabel(QStringLiteral("Имя для Входа:"), this);
    Label3 = MakeLabel(QStringLiteral("Пароль :"), this);
    Label4 = MakeLabel(QStringLiteral("Подтверждение:"), this);
    Label5 = MakeLabel(QStringLiteral("Тек. пароль :"), this);
    E_ALLNAME = MakeEdit(QStringLiteral("E_ALLNAME"), kAllNameLength, false, this);
    // Display only: ChangeOwnPassword is never given the full name.
    E_ALLNAME->setEnabled(false);
    E_NAME = MakeEdit(QStringLiteral("E_NAME"), kNameLength, false, this);
    // A longer stored name is shown whole (ShowStored), but typing never
    // makes a name longer than the limit or than it already is.
    connect(E_NAME, &QLineEdit::textEdited, this,
            [this] { E_NAME->setMaxLength(qMax(kNameLength, static_cast<int>(E_NAME->text().size()))); });
    // The current password may be longer than the limit for new ones.
    E_OLD = MakeEdit(QStringLiteral("E_OLD"), 64, true, this);
    // The new password and its repetition share the limit for new passwords.
    E_PWD = MakeEdit(QStringLiteral("E_PWD"), kPasswordLength, true, this);
    E_PWD2 = MakeEdit(QStringLiteral("E_PWD2"), kPasswordLength, true, this);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(E_ALLNAME, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(E_NAME, 1, 1);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(E_OLD, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(E_PWD, 3, 1);
    grid->addWidget(Label4, 4, 0);
    grid->addWidget(E_PWD2, 4, 1);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Выход"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormChang::BitBtn1Click);
    // Exit closes as Rejected and saves nothing.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(289, 199);
}

void TFormChang::FormActivate()
{
    // On every activation the dialog is placed by the mouse pointer first, then kept within the
    // desktop.
    PlaceNearPointer(this);
    FitIntoDesktop(this);
    // With no row for the user nothing is filled, and the fields keep their previous contents and
    // focus.
    if (const std::optional<OwnLoginRow> row = LoadOwnLoginRow(session().UserTabNum, base_)) {
        ShowStored(E_ALLNAME, kAllNameLength, row->allName);
        ShowStored(E_NAME, kNameLength, row->name);
        // Without a base of its own the default module decides; with neither, the name stays
        // editable.
        const TFOracleBase* module = base_ ? base_ : FOracleBase();
        E_NAME->setEnabled(!(module && module->PerUserLogon()));
        E_OLD->clear();
        E_PWD->clear();
        E_PWD2->clear();
        // Typing starts with the current password, which every save needs.
        E_OLD->setFocus();
    }
}

void TFormChang::BitBtn1Click()
{
    // Checked before anything reaches the database; a non-empty text is the reason shown to the
    // user.
    const QString problem = NewPasswordProblem(E_PWD->text(), E_PWD2->text());
    if (!problem.isEmpty()) {
        dialogs().message(this, kApplicationTitle, problem, MessageIcon::Warning, MessageButton::Ok, MessageButton::Ok);
        E_PWD->clear();
        E_PWD2->clear();
        E_PWD->setFocus();
        return;
    }
    // The name sent is whatever the field holds, changed or not; an empty return means success.
    const QString failure =
        ChangeOwnPassword(session().UserTabNum, E_NAME->text(), E_OLD->text(), E_PWD->text(), base_);
    if (!failure.isEmpty()) {
        // Nothing is lost: the dialog stays with what was typed, but the
        // current password must be given again.
        dialogs().message(this, kApplicationTitle, failure, MessageIcon::Error, MessageButton::Ok, MessageButton::Ok);
        // Only the current password is emptied; the new ones stay for the next attempt.
        E_OLD->clear();
        E_OLD->setFocus();
        return;
    }
    dialogs().message(this, kApplicationTitle, QStringLiteral("Пароль изменён."), MessageIcon::Information,
                      MessageButton::Ok, MessageButton::Ok);
    // The dialog is accepted only after the success message is dismissed.
    accept();
}

void TFormChang::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The activation that follows a show may arrive late (or, offscreen, not
    // at all): the fields are filled as soon as the dialog is shown.
    FormActivate();
}

bool TFormChang::event(QEvent* event)
{
    // Each activation reloads the row, so an unsaved edit of the name is replaced by the stored
    // name when the window is left and entered again.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return handled;
}
