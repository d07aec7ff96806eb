#include "cloud/FormCloudDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

TCloudDialogBottom AddCloudDialogBottom(QWidget* AOwner, QVBoxLayout* ARows)
{
    TCloudDialogBottom b;
    b.ProgressRow = new QWidget(AOwner);
    b.ProgressRow->setObjectName(QStringLiteral("Lay_Progress"));
    auto* progress = new QHBoxLayout(b.ProgressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    b.Bar = new QProgressBar(b.ProgressRow);
    b.Bar->setRange(0, 100);
    b.Bar->setTextVisible(false);
    b.Label = new QLabel(b.ProgressRow);
    progress->addWidget(b.Bar, 1);
    progress->addWidget(b.Label);
    b.ProgressRow->hide();
    ARows->addWidget(b.ProgressRow);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    b.Close = new QPushButton(AOwner);
    b.Close->setObjectName(QStringLiteral("Btn_Close"));
    b.Close->setAutoDefault(false);
    bottom->addWidget(b.Close);
    ARows->addLayout(bottom);
    return b;
}
