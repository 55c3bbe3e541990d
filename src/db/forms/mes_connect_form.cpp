/*
 * Builds the red, always-on-top notice shown while the main database server is missing, and
 * decides when it may close. ShowModalNotice centres it and blocks in the dialog service until it
 * closes. CloseNotice, called by the exit button's handler or from outside, sets closing_ before
 * done(). closeEvent and reject refuse to close while closing_ is false. Shown follows the show
 * and hide events and is cleared again after each close.
 */
#include "db/forms/mes_connect_form.h"

#include "platform/ui/dialog_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 332;
constexpr int kHeight = 138;

// The colour is set through the palette's WindowText. Only bold labels also get the 10-point size;
// the others keep the default font.
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text, const QColor& colour, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSize(10);
        label->setFont(font);
    }
    return label;
}

// The program's main window when it is on screen.
QWidget* mainWindow()
{
    // Only a visible QMainWindow counts. With none, centreOnMainWindow falls back to the primary
    // screen.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
    return nullptr;
}

}  // namespace

TFMesConnect::TFMesConnect(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FMesConnect"));
    setWindowTitle(QStringLiteral("Обмен с сервером"));
    // The size is fixed; centreOnMainWindow uses width and height to place the notice's centre.
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::red);
    setPalette(palette);
    setAutoFillBackground(true);

    lNoMainSrv = makeLabel(this, QStringLiteral("lNoMainSrv"), QStringLiteral("Отсутсвует основной сервер баз данных "),
                           QColor(Qt::cyan), true);
    lNoMainSrv->setAlignment(Qt::AlignHCenter);
    Label2 =
        makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Пожалуйста, подождите..."), QColor(Qt::yellow), true);
    Label3 = makeLabel(this, QStringLiteral("Label3"),
                       QStringLiteral("За дополнительной информацией обращайтесь к администратору ОИК! "),
                       QColor(Qt::black), false);
    Label3->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("Выход с программы"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The exit button is not auto-default, so Enter does not press it.
    Button1->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lNoMainSrv);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TFMesConnect::ShowModalNotice()
{
    // closing_ is cleared before each show, so Escape and close events are refused again after an
    // earlier CloseNotice.
    closing_ = false;
    centreOnMainWindow();
    dialogs().showModal(*this);
    // Shown is false again once showModal returns, whichever way the notice closed.
    Shown = false;
}

void TFMesConnect::CloseNotice()
{
    // Once closing_ is set, closeEvent and reject let the notice close until the next
    // ShowModalNotice.
    closing_ = true;
    done(QDialog::Accepted);
    Shown = false;
}

void TFMesConnect::Button1Click()
{
    // The exit request is made first, and then the notice closes so the modal show returns. With
    // no handler set, the button only closes the notice.
    if (onExitProgram) onExitProgram();
    CloseNotice();
}

void TFMesConnect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Shown = true;
}

void TFMesConnect::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    Shown = false;
}

void TFMesConnect::closeEvent(QCloseEvent* event)
{
    // A close from the title bar or the system is ignored unless CloseNotice started the closing.
    if (closing_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TFMesConnect::reject()
{
    // Escape, and any other reject, does nothing while closing_ is false.
    if (closing_) QDialog::reject();
}

void TFMesConnect::centreOnMainWindow()
{
    QRect area;
    if (QWidget* window = mainWindow())
        area = window->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Worked example: a main window frame of (0,0,1000,800) has centre (499,399), so the 332×138
    // notice moves to (333,330). An invalid area, when there is no screen, leaves the position as
    // it is.
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}
