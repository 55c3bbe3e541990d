/*
 * Builds the fixed-width About dialog. A sunken panel holds the program icon, a bold enlarged
 * title, the version line and a wrapped description, and below it sits an OK button that is the
 * default and accepts the dialog. Each time the dialog is shown it recentres itself on the
 * available area of its screen.
 */
#include "app/forms/about_box.h"

#include "app/forms/tool_icons.h"
#include "app/program_version.h"
#include "session/session_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    // CustomizeWindowHint with only the title and close hints leaves the window without minimise
    // and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setPixmap(toolIcon(ToolIcon::Program).pixmap(48, 48));
    ProductName = new QLabel(QStringLiteral("Ведомость отключений"), panel);
    QFont titleFont = ProductName->font();
    titleFont.setBold(true);
    // The title is 1.4 times the label's own point size, so a 10 pt base font gives 14 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    ProductName->setFont(titleFont);
    Version = new QLabel(QStringLiteral("Версия ") + ProgramVersion(), panel);
    Comments = new QLabel(QStringLiteral("Программа формирования и ведения ведомости отключений в сетях ОАО \"") +
                              kCompanyName + QLatin1Char('"'),
                          panel);
    Comments->setWordWrap(true);

    auto* heading = new QHBoxLayout;
    heading->addWidget(ProgramIcon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(Version);
    heading->addLayout(names, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(heading);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(Comments);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // With the width fixed at 340, the word-wrapped description grows in height instead of
    // widening the dialog.
    setFixedWidth(340);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // The base handling runs first; the centring then uses frameGeometry, which includes the title
    // bar, so the whole window, title included, is centred on the screen's available area.
    QDialog::showEvent(event);
    // Centred on the screen rather than on its owner.
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
