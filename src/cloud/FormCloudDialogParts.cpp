#include "cloud/FormCloudDialogParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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

bool IsProjectListKey(const QEvent* AEvent)
{
    if (AEvent->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(AEvent);
    return k->text() == QLatin1String("/") || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
        || k->key() == Qt::Key_Delete;
}

TProjectListKey ProjectListKeyOf(const QKeyEvent* AEvent, bool AInSearch)
{
    if (AInSearch)
        return TProjectListKey::None;
    if (AEvent->text() == QLatin1String("/"))
        return TProjectListKey::Search;
    if (AEvent->key() == Qt::Key_Delete)
        return TProjectListKey::Remove;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        return TProjectListKey::Open;
    return TProjectListKey::None;
}
