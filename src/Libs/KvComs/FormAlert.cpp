/*
 * Builds a dialog from a message label and a row with one link, then fills both in ConfigDlg,
 * which callers use before showing the box. The link's own target is only "#"; a click opens the
 * address kept in FLinkURL.
 */
#include "Libs/KvComs/FormAlert.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Tavren/Tavren.SystemUtils.h"

TFrmAlert::TFrmAlert(QWidget* AOwner)
    : TFrm_Dialog(AOwner)
{
    FLab_Content = NewMessageLabel(this, QStringLiteral("Lab_Content"), 4);
    FLayout2 = new QWidget(this);
    FLayout2->setObjectName(QStringLiteral("Layout2"));
    auto* row = new QHBoxLayout(FLayout2);
    row->setContentsMargins(24, 0, 24, 8);
    FText_Link = new QLabel(FLayout2);
    FText_Link->setObjectName(QStringLiteral("Text_Link"));
    FText_Link->setCursor(Qt::PointingHandCursor);
    FText_Link->setStyleSheet(QStringLiteral("color:#FE4066;"));
    row->addWidget(FText_Link);
    row->addStretch();
    // The address is read at the click, not here, so one connection serves whatever ConfigDlg sets
    // later.
    connect(FText_Link, &QLabel::linkActivated, this, [this] { ShellOpen(FLinkURL); });
    resize(500, 200);
}

void TFrmAlert::ConfigDlg(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle,
                          const QString& ALinkText, const QString& ALinkURL)
{
    SetTitle(ATitle);
    FLab_Content->setText(AText);
    // An empty link text hides the whole row, even when an address is given.
    FLayout2->setVisible(!ALinkText.isEmpty());
    // The whole text is one link, so a click anywhere on it opens the address.
    FText_Link->setText(QStringLiteral("<a href=\"#\" style=\"color:#FE4066;\">%1</a>").arg(ALinkText.toHtmlEscaped()));
    FLinkURL = ALinkURL;
    DoCreateInitia(AButtonTypes, TDialogShortKeyTypes(StReturn) | StEscape, false);
}

#include "moc_FormAlert.cpp"
