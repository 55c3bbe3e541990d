#pragma once
// TLoginForm: the login dialog "Регистрация" with the user name and password
// fields.  Its modal show first tries the login given on the command line and
// shows the dialog only when that is missing or refused.  The check itself is
// left to the classes derived from it.

#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPushButton;
class QTimer;

class TLoginForm : public QDialog {
    Q_OBJECT

public:
    explicit TLoginForm(QWidget* parent = nullptr);

    // Whether the modal show may log in with the first command-line parameter.
    bool UseCommandLine = true;

    // The program's parameters without the program itself; read from the
    // application until set (tests set their own).
    void setCommandLine(const QStringList& parameters);

    // The modal show: returns the dialog result (1 after a successful check).
    virtual int ShowModal();
    // 1: the name and password were accepted and the session state filled; 0: refused.
    virtual int CheckLogin(const QString& name, const QString& password) = 0;

    // Activation: empties the password and puts the focus where typing goes on.
    void FormActivate();

    // True after the user confirmed leaving the program from this dialog.
    bool ProgramEndRequested() const { return programEndRequested_; }

    // How long OK stays disabled after the given number of refused checks in
    // a row (FailedLoginDelayMs unless set; 0: not at all).  The window stays
    // responsive meanwhile.
    void setRetryDelay(std::function<int(int refusalsInARow)> delay) { retryDelay_ = std::move(delay); }

    QLineEdit* Edit1 = nullptr;  // user name
    QLineEdit* Edit2 = nullptr;  // password
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

public slots:
    void OKBtnClick();

protected:
    // The Cancel button's handler; Escape and closing the window come here
    // too.  As designed it closes the dialog with the Cancel result.
    virtual void CancelBtnClick();
    // Closes the dialog and asks the program to end.
    void EndProgram();

    void reject() override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // After a refused check: OK waits, and longer after each refusal in a row.
    void delayNextTry();

    QStringList commandLine_;
    std::function<int(int)> retryDelay_;
    int refusalsInARow_ = 0;
    QTimer* retryTimer_ = nullptr;
    bool commandLineSet_ = false;
    bool programEndRequested_ = false;
};
