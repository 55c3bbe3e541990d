#pragma once
// TFormChang: the logged-in user changes the own login name and password,
// giving the current password first.  Every activation reloads the row and
// empties the password fields.  With a login role of the user's own the name
// is the role's and cannot be changed here.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TFOracleBase;

class TFormChang : public QDialog {
    Q_OBJECT

public:
    // Field limits in characters.
    static constexpr int kAllNameLength = 20;
    static constexpr int kNameLength = 10;
    static constexpr int kPasswordLength = 10;

    explicit TFormChang(TFOracleBase* base = nullptr, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;  // "Текущий пароль:"
    QLineEdit* E_ALLNAME = nullptr;
    QLineEdit* E_NAME = nullptr;
    QLineEdit* E_OLD = nullptr;  // the current password
    QLineEdit* E_PWD = nullptr;
    QLineEdit* E_PWD2 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "Сохранить"
    QPushButton* BitBtn2 = nullptr;  // "Выход"

public slots:
    void FormActivate();
    void BitBtn1Click();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TFOracleBase* base_;
};
