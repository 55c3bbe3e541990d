#pragma once
// The notice "Обмен с сервером" that covers the program while the main
// database server is missing.  The auto-connect tick shows it modally and
// closes it when the server is back; the user can only leave the program.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TFMesConnect : public QDialog {
    Q_OBJECT

public:
    explicit TFMesConnect(QWidget* parent = nullptr);

    // The notice is on screen.
    bool Shown = false;
    // What "Выход с программы" asks for: the end of the program.
    std::function<void()> onExitProgram;

    // Centres the notice on the main window and shows it modally through the
    // dialog service; returns when it closes.
    void ShowModalNotice();
    // Closes the notice (the tick that found the main server back).
    void CloseNotice();
    void Button1Click();
    // Escape does not close the notice: only the server's return or leaving
    // the program does.
    void reject() override;

    QLabel* lNoMainSrv;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void centreOnMainWindow();

    bool closing_ = false;
};
