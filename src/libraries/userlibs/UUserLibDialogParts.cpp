#include "libraries/userlibs/UUserLibDialogParts.h"

#include <QBoxLayout>
#include <QLabel>

#include "Libs/KvComs/UDialogForm.h"

QLabel* MakeNameCallout(QWidget* AParent)
{
    auto* callout = new QLabel(AParent);
    callout->setObjectName(QStringLiteral("Lbl_PopupContent"));
    callout->setWordWrap(true);
    callout->setStyleSheet(QStringLiteral("background:#FACF4E; color:#403102; border:1px solid #725603; padding:4px;"));
    callout->hide();
    return callout;
}

void LayOutLibDialog(TFrm_Dialog* ADialog, QLayout* AContent, const QList<QWidget*>& AButtons)
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (QWidget* button : AButtons)
        buttons->addWidget(button);
    auto* column = new QVBoxLayout();
    column->addLayout(AContent);
    column->addLayout(buttons);
    QWidget* area = ADialog->ContentArea();
    if (auto* content = qobject_cast<QBoxLayout*>(area->layout()))
        content->addLayout(column);
    else
        area->setLayout(column);
}
