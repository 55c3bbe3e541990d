#pragma once
// The login against the shared user tables:
//  TLoginWithQuery checks the name, password and workstation address against
//  QVL_USER_PSW and records the address on the user's row;
//  TNoteLogin checks the user's rights and access group for this program and
//  asks before leaving the program on Cancel.

#include "access/forms/login_form.h"
#include "access/login_queries.h"

#include <functional>

class TFOracleBase;

class TLoginWithQuery : public TLoginForm {
    Q_OBJECT

public:
    explicit TLoginWithQuery(TFOracleBase& base, QWidget* parent = nullptr);

    int CheckLogin(const QString& name, const QString& password) override;
    // 1 when the user of this row may work with the program; fills the session state.
    virtual int CheckRights(const LoginUser& userRow) = 0;

    // Where the workstation's address comes from (the host's own address
    // unless a test gives another).
    void setHostAddressSource(std::function<QString()> source);

protected:
    TFOracleBase& base_;

private:
    std::function<QString()> hostAddress_;
};

class TNoteLogin : public TLoginWithQuery {
    Q_OBJECT

public:
    explicit TNoteLogin(TFOracleBase& base, QWidget* parent = nullptr);

    int CheckRights(const LoginUser& userRow) override;

    // The name the program is registered under (its executable's name unless set).
    void setProgramExeName(const QString& exeName) { exeName_ = exeName; }
    const QString& programExeName() const { return exeName_; }

public slots:
    void ConfirmCancel();

protected:
    void CancelBtnClick() override { ConfirmCancel(); }

private:
    QString exeName_;
};

// The question asked when the login dialog is cancelled.
QString ConfirmCancelText();
