/*
 * Shows a team project's title, its author and the people who work on it with their roles. The
 * project and the members arrive through separate setters; both keep a copy and redraw the whole
 * dialog through Refresh, so they may come in either order. The project names its author only by
 * member ID, so the author's name can appear only once the matching member is known too.
 */
#include "cloud/FormEnterpriseProjectContributors.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "PCommon/Language/UMessageID.h"

namespace {
// A value outside these four roles gives an empty text; the member's line in Refresh then ends
// after the dash.
QString RoleText(TEnterpriseRole ARole)
{
    switch (ARole) {
    case TEnterpriseRole::erOwner:
        return MessageTexts[msgEnterpriseMemberRoleOwner];
    case TEnterpriseRole::erAdmin:
        return MessageTexts[msgEnterpriseMemberRoleAdmin];
    case TEnterpriseRole::erMember:
        return MessageTexts[msgEnterpriseMemberRoleMember];
    case TEnterpriseRole::erGuest:
        return MessageTexts[msgEnterpriseMemberRoleGuest];
    }
    return QString();
}
} // namespace

TFrm_EnterpriseProjectContributors::TFrm_EnterpriseProjectContributors(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseProjectContributors"));
    // The dialog's own controls sit in one body inside the content area's layout.
    auto* body = new QWidget(ContentArea());
    body->setObjectName(QStringLiteral("Lay_Background"));
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 8);
    Lab_Project = new QLabel(body);
    Lab_Project->setObjectName(QStringLiteral("Lab_Project"));
    // Plain text keeps markup characters in a title from being taken as formatting.
    Lab_Project->setTextFormat(Qt::PlainText);
    QFont bold = Lab_Project->font();
    bold.setBold(true);
    Lab_Project->setFont(bold);
    Lab_Author = new QLabel(body);
    Lab_Author->setObjectName(QStringLiteral("Lab_Author"));
    Lab_Author->setTextFormat(Qt::PlainText);
    Lst_Contributors = new QListWidget(body);
    Lst_Contributors->setObjectName(QStringLiteral("Lst_Contributors"));
    Lst_Contributors->setSelectionMode(QAbstractItemView::NoSelection);
    Txt_None = new QLabel(body);
    Txt_None->setObjectName(QStringLiteral("Txt_None"));
    Txt_None->setWordWrap(true);
    layout->addWidget(Lab_Project);
    layout->addWidget(Lab_Author);
    layout->addWidget(Lst_Contributors, 1);
    layout->addWidget(Txt_None);
    // The widgets have to exist before the texts are set: InitStringResource and Refresh use them
    // without a null check.
    DoCreateInitia(TDialogButtonTypes(BtOk), TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    resize(480 + KMarginLeft + KMarginRight, 420 + KMarginTop + KMarginBottom);
}

void TFrm_EnterpriseProjectContributors::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseProjectContributors]);
    Txt_None->setText(MessageTexts[msgEnterpriseProjectContributorsNone]);
    Refresh();
}

void TFrm_EnterpriseProjectContributors::SetProjectInfo(const TEnterpriseProjectInfo& AInfo)
{
    FProjectInfo = AInfo;
    Refresh();
}

void TFrm_EnterpriseProjectContributors::SetMembers(const QList<TEnterpriseMemberInfo>& AMembers)
{
    FMembers = AMembers;
    Refresh();
}

// Rebuilds from the two kept fields alone, so repeated calls leave no doubled rows. With no
// members yet, the list is empty, the author row is hidden and the "none" text shows.
void TFrm_EnterpriseProjectContributors::Refresh()
{
    Lab_Project->setText(FProjectInfo.FTitle);
    QString author;
    for (const TEnterpriseMemberInfo& m : FMembers)
        if (m.FID == FProjectInfo.FOwner)
            author = m.FName;
    // An author the record does not list is not named at all rather than guessed.
    Lab_Author->setText(MessageTexts[msgTemplateAuthor] + QStringLiteral(": ") + author);
    Lab_Author->setVisible(!author.isEmpty());
    Lst_Contributors->clear();
    for (const TEnterpriseMemberInfo& m : FMembers) {
        // A member "Ann" with the email "x" reads "Ann <x> — " and the role text; without an email
        // the brackets go too and it reads "Ann — " and the role.
        QString line = m.FName;
        if (!m.FEmail.isEmpty())
            line += QStringLiteral(" <") + m.FEmail + u'>';
        line += QStringLiteral(" \u2014 ") + RoleText(m.FRole);
        auto* item = new QListWidgetItem(line, Lst_Contributors);
        // The member ID travels with the row, as the visible text does not contain it.
        item->setData(Qt::UserRole, m.FID);
    }
    Txt_None->setVisible(FMembers.isEmpty());
}
