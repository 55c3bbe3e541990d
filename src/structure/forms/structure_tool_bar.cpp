/*
 * Builds the fixed tool bars of the structure window and the group editor, and their flat,
 * auto-raised picture buttons. StructureToolBar is called first, then AddStructureToolButton
 * appends buttons in call order.
 */
#include "structure/forms/structure_tool_bar.h"

#include "structure/forms/structure_images.h"

#include <QToolBar>
#include <QToolButton>

QToolBar* StructureToolBar(QWidget* parent)
{
    auto* toolBar = new QToolBar(parent);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setMovable(false);
    return toolBar;
}

QToolButton* AddStructureToolButton(QToolBar* toolBar, const char* objectName, const QString& hint, int image)
{
    auto* button = new QToolButton(toolBar);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(hint);
    button->setIcon(NormalTreeImage(image));
    button->setAutoRaise(true);
    toolBar->addWidget(button);
    return button;
}
