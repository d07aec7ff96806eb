/*
 * Runs one row of the library manager: it shows a library's data and carries out the operations on
 * it. UserLibRowButtons decides from the library's flags which controls are visible, and
 * UpdateRowButtons applies that after each change. Cloud operations shade the list, send the
 * request with a callback and lift the shade when the answer comes, while local ones work directly
 * on the loaded group. Changes to a shown library have to reach the built library list, either by
 * a rebuild at once or, after a deletion, by a flag the dialog reads. The row borrows its library
 * pointer and gives it up when the library is deleted.
 */
#include "libraries/userlibs/FrameUserLibItem.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "libraries/userlibs/FormAddLibDlg.h"
#include "libraries/userlibs/UUserLibDialogParts.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "libraries/userlibs/UUserLibSync.h"

// Works only from its arguments. Everything starts as false and later assignments overrule earlier
// ones, so the order of the blocks matters. A subscribed public library of someone else that is
// gone from the cloud, for example, ends with Delete, Owner, PublicBadge and StruckOut set, and
// without Show and Sync.
TUserLibRowButtons UserLibRowButtons(const TWireUserLibInfo& AInfo, const QString& AUserEmail)
{
    TUserLibRowButtons b;
    b.ShowChecked = AInfo.IsShow;
    // The addresses are compared exactly. With no group loaded the user's address is empty, so a
    // library that has an owner address counts as someone else's.
    if (AInfo.OwnerEmail != AUserEmail) {
        // Someone else's library: shown or hidden, and synchronised, nothing more.
        b.Show = true;
        b.Sync = true;
        b.Owner = true;
        if (AInfo.IsCloudDeleted) {
            b.StruckOut = true;
            b.Show = false;
            b.Delete = true;
            b.Sync = false;
        }
        // Delete means cancelling the subscription here; UpdateRowButtons words the tooltip to
        // match.
        if (AInfo.IsAddPublicLib) {
            b.Delete = true;
            b.PublicBadge = true;
        }
        return b;
    }
    // The user's own library starts with the full set, which the lines below narrow. An unshared
    // one that is present locally keeps Publish, Export, Delete, Edit and Show; Share, Owner and
    // ShareCount go off.
    b.Publish = b.Share = b.Export = b.Delete = b.Edit = b.Show = true;
    b.Owner = b.ShareCount = AInfo.IsShared || AInfo.IsCloudDeleted;
    b.Publish = !AInfo.IsShared;
    b.Share = AInfo.IsShared;
    if (AInfo.IsNeedDownLoad) {
        b.Publish = b.Share = b.Export = b.Edit = false;
        b.Sync = b.Delete = true;
    }
    // Has to follow the download case, so that a library with both flags also loses Show. Delete
    // stays, to let the user clear the leftover copy.
    if (AInfo.IsCloudDeleted) {
        b.StruckOut = true;
        b.Publish = b.Share = b.Sync = b.Export = b.Edit = b.Show = false;
        b.Delete = true;
    }
    b.Sync = AInfo.IsShared;
    return b;
}

namespace {
QToolButton* RowButton(QWidget* AParent, const char* AName, const QString& AGlyph)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(QLatin1String(AName));
    button->setText(AGlyph);
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    return button;
}

QString SignedInEmail()
{
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    return group ? group->OwnerEmail : QString();
}
} // namespace

// Controls appear in the order they are added to the top layout. The share button is enabled only
// if a share dialog is installed at this moment, so ShowShareDialog must be set before rows are
// created.
TFrame_UserLibItem::TFrame_UserLibItem(QWidget* AParent) : QWidget(AParent)
{
    const TLibRowParts parts = MakeLibRow(this, "Img_IsPublic", QStringLiteral("\u2605"), "Lab_Sharecount");
    Img_Thumb = parts.Thumb;
    Img_IsPublic = parts.Badge;
    Lab_Name = parts.Name;
    Lab_Description = parts.Description;
    Lab_OwnerTitle = parts.OwnerTitle;
    Lab_OwnerEmail = parts.OwnerEmail;
    Lab_Sharecount = parts.ShareCount;
    QHBoxLayout* top = parts.Top;
    Chk_LibShow = new QCheckBox(this);
    Chk_LibShow->setObjectName(QStringLiteral("Chk_LibShow"));
    top->addWidget(Chk_LibShow);
    Btn_Publish = new QPushButton(this);
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    Btn_Publish->setProperty("styleLookup", QStringLiteral("ButtonRedstyle"));
    Btn_Share = new QPushButton(this);
    Btn_Share->setObjectName(QStringLiteral("Btn_Share"));
    top->addWidget(Btn_Publish);
    top->addWidget(Btn_Share);
    Btn_Edit = RowButton(this, "Btn_Edit", QStringLiteral("\u270E"));
    Btn_Export = RowButton(this, "Btn_Export", QStringLiteral("\u21E9"));
    Btn_Sync = RowButton(this, "Btn_Sync", QStringLiteral("\u21BB"));
    Btn_Delete = RowButton(this, "Btn_Delete", QStringLiteral("\u2715"));
    for (QToolButton* button : {Btn_Edit, Btn_Export, Btn_Sync, Btn_Delete})
        top->addWidget(button);

    // Sharing goes through the manager's share dialog.
    Btn_Share->setEnabled(bool(UserLibManager().ShowShareDialog));
    connect(Btn_Publish, &QPushButton::clicked, this, [this] { PublishLib(); });
    connect(Btn_Share, &QPushButton::clicked, this, [this] { ShareLib(); });
    connect(Btn_Sync, &QToolButton::clicked, this, [this] { SyncLib(); });
    // This signal also fires when code changes the box, which is why UpdateRowButtons blocks it.
    connect(Chk_LibShow, &QCheckBox::toggled, this, [this](bool AShow) { ShowChanged(AShow); });
    connect(Btn_Edit, &QToolButton::clicked, this, [this] { EditLib(); });
    connect(Btn_Export, &QToolButton::clicked, this, [this] { ExportLib(); });
    connect(Btn_Delete, &QToolButton::clicked, this, [this] { DeleteLib(); });
    InitStringResource();
}

void TFrame_UserLibItem::InitStringResource()
{
    Btn_Share->setText(MessageTexts[msgUserLibShareToUser]);
    Btn_Publish->setText(MessageTexts[msgUpload]);
    Lab_OwnerTitle->setText(MessageTexts[msgUserLibOwner]);
    Btn_Edit->setToolTip(MessageTexts[msgEdit]);
    Btn_Sync->setToolTip(MessageTexts[msgUserLibSync]);
    Btn_Export->setToolTip(MessageTexts[msgExport]);
    Btn_Delete->setToolTip(MessageTexts[msgDelete]);
    Chk_LibShow->setText(MessageTexts[msgUserLibShowUserLib]);
}

void TFrame_UserLibItem::SetUserLib(TWireUserLibAsset* ALib)
{
    FUserLib = ALib;
    // The state the built library list is taken to reflect. ShowChanged compares against it to see
    // whether a rebuild is due.
    FIsShow = ALib && ALib->Info.IsShow;
    LoadLibInfo();
}

void TFrame_UserLibItem::LoadLibInfo()
{
    if (!FUserLib)
        return;
    const TWireUserLibInfo& info = FUserLib->Info;
    Lab_Name->setText(info.Name);
    Lab_Description->setText(info.Description);
    // Works on a copy, so the shared message text keeps its placeholder: with a count of 3, "%d"
    // becomes "3" in this label only.
    Lab_Sharecount->setText(QString(MessageTexts[msgUserLibShareCount]).replace(QLatin1String("%d"), QString::number(info.ShareCount)));
    Lab_OwnerEmail->setText(info.OwnerEmail);
    if (QFileInfo::exists(FUserLib->GetThumbFile()))
        ShowLibRowThumb(Img_Thumb, FUserLib->GetThumbFile());
    UpdateRowButtons();
}

// Needs a library: it does not check for null, so callers must.
void TFrame_UserLibItem::UpdateRowButtons()
{
    const TWireUserLibInfo& info = FUserLib->Info;
    const TUserLibRowButtons b = UserLibRowButtons(info, SignedInEmail());
    Btn_Edit->setVisible(b.Edit);
    Btn_Sync->setVisible(b.Sync);
    Btn_Export->setVisible(b.Export);
    Btn_Delete->setVisible(b.Delete);
    Btn_Publish->setVisible(b.Publish);
    Btn_Share->setVisible(b.Share);
    Chk_LibShow->setVisible(b.Show);
    {
        // Without the block, setting the box would call ShowChanged, which would write the flag
        // and come back here.
        const QSignalBlocker block(Chk_LibShow);
        Chk_LibShow->setChecked(b.ShowChecked);
    }
    Lab_OwnerTitle->setVisible(b.Owner);
    Lab_OwnerEmail->setVisible(b.Owner);
    Lab_Sharecount->setVisible(b.ShareCount);
    Img_IsPublic->setVisible(b.PublicBadge);
    // Set in both directions, so the strike-out and the grey below vanish again if the library is
    // no longer marked deleted.
    QFont font = Lab_Name->font();
    font.setStrikeOut(b.StruckOut);
    Lab_Name->setFont(font);
    const QString grey = b.StruckOut ? QStringLiteral("color:#CCCCCC;") : QString();
    for (QLabel* label : {Lab_Description, Lab_OwnerTitle, Lab_OwnerEmail, Lab_Sharecount})
        label->setStyleSheet(grey);
    // A copy whose cloud library is gone says why.
    const bool mine = info.OwnerEmail == SignedInEmail();
    // For a struck-out name the reason depends on whose it is: the user's own or a public library
    // was deleted, while a private one of someone else is no longer shared.
    Lab_Name->setToolTip(!b.StruckOut ? QString()
                         : info.IsPublicLib || mine ? MessageTexts[msgUserLibCloudDeleted]
                                                    : MessageTexts[msgUserLibShareCanceled]);
    Btn_Delete->setToolTip(info.IsPublicLib && !mine ? MessageTexts[msgUserLibRemovePublicLibs] : MessageTexts[msgDelete]);
}

void TFrame_UserLibItem::Shade(bool AShow)
{
    if (ShowShade)
        ShowShade(AShow);
}

void TFrame_UserLibItem::Answered(int ACode, const QString& AMessage, const QString& ASucceeded)
{
    Shade(false);
    // The success text appears only for code 0 and when there is one; otherwise the server's
    // message is shown.
    TToast::ShowToast(ACode != 0 || ASucceeded.isEmpty() ? AMessage : ASucceeded);
    if (FUserLib)
        LoadLibInfo();
}

void TFrame_UserLibItem::PublishLib()
{
    if (!FUserLib)
        return;
    // Must come before the request: if the answer arrived within the call, a shade set afterwards
    // would never be lifted.
    Shade(true);
    const QPointer<TFrame_UserLibItem> self(this);
    UserLibManager().Sync().PublishUserLib(FUserLib->Info.ID, [self](const TUserLibSyncCallBackInfo& AInfo) {
        if (self)
            self->Answered(AInfo.Code, AInfo.ServerMessage, MessageTexts[msgUserLibUploadSucceedHint]);
    });
}

void TFrame_UserLibItem::ShareLib()
{
    if (!FUserLib || FIsShowShareDlg || !UserLibManager().ShowShareDialog)
        return;
    FIsShowShareDlg = true;
    // Clears the flag on every way out. Until then a second click, delivered while the dialog is
    // open, finds the flag set and does nothing.
    const auto clear = qScopeGuard([this] { FIsShowShareDlg = false; });
    if (UserLibManager().ShowShareDialog(this, FUserLib))
        LoadLibInfo();
}

void TFrame_UserLibItem::SyncLib()
{
    if (!FUserLib)
        return;
    Shade(true);
    const QPointer<TFrame_UserLibItem> self(this);
    const auto done = [self](const TUserLibSyncCallBackInfo& AInfo) {
        // The server's message serves as the success text too, since the outcome differs between
        // the three requests below.
        if (self)
            self->Answered(AInfo.Code, AInfo.ServerMessage, AInfo.ServerMessage);
    };
    TWireUserLibSync& sync = UserLibManager().Sync();
    const TWireUserLibInfo& info = FUserLib->Info;
    // The first match wins: a missing library is downloaded, a locally changed one is
    // synchronised, and otherwise the cloud is only asked about its state.
    if (info.IsNeedDownLoad)
        sync.DownloadUserLib(info.ID, info.LibID, done);
    else if (info.IsMotified)
        sync.SyncUserLib(info.ID, done);
    else
        sync.CheckSyncInfo(info.ID, done);
}

void TFrame_UserLibItem::ShowChanged(bool AShow)
{
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    if (!FUserLib || !group)
        return;
    if (!group->ShowLib(FUserLib->Info.ID, AShow))
        TToast::ShowToast(MessageTexts[msgUserLibEditLibFailedHint]);
    // Puts the box back to the stored flag, which undoes the user's click if the change was not
    // taken.
    UpdateRowButtons();
    // Rebuilds only on a real change. From hidden to shown the library's ID goes along; from shown
    // to hidden the ID is left empty. FIsShow then follows, so the same state does not rebuild
    // twice.
    if (FUserLib->Info.IsShow != FIsShow) {
        UserLibManager().BuildLibrary(true, FUserLib->Info.IsShow ? FUserLib->Info.ID : QString());
        FIsShow = FUserLib->Info.IsShow;
    }
}

void TFrame_UserLibItem::EditLib()
{
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    if (!FUserLib || !group || FIsShowEditDlg)
        return;
    FIsShowEditDlg = true;
    const auto clear = qScopeGuard([this] { FIsShowEditDlg = false; });
    // False means nothing was edited, so neither a rebuild nor a refresh is needed.
    if (!EditUserLibInDialog(window(), *group, FUserLib))
        return;
    if (FUserLib->Info.IsShow)
        UserLibManager().BuildLibrary(true, FUserLib->Info.ID);
    LoadLibInfo();
}

void TFrame_UserLibItem::ExportLib()
{
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    if (!FUserLib || !group)
        return;
    QString file = UserLibManager().ChooseFile(window(), TWireUserLibManager::TFileChoice::fcExportLib,
                                               FUserLib->Info.Name + TWireUserLibGroup::LibFileExt());
    // An empty name means no file was chosen; the export ends without a message.
    if (file.isEmpty())
        return;
    if (!file.endsWith(TWireUserLibGroup::LibFileExt()))
        file += TWireUserLibGroup::LibFileExt();
    TToast::ShowToast(group->ExportLib(FUserLib->Info.ID, file) ? MessageTexts[msgExportCompleted] : MessageTexts[msgExportFail]);
}

// Takes one of two ways, each after a question. Subscriptions and shared libraries with a cloud ID
// are removed through the sync object and finish in its callback; others are removed from the
// group at once. Both end alike: drop the pointer, note whether a rebuild is needed, then tell the
// dialog.
void TFrame_UserLibItem::DeleteLib()
{
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    if (!FUserLib || !group)
        return;
    const TWireUserLibInfo& info = FUserLib->Info;
    const bool subscription = info.IsPublicLib && info.OwnerEmail != SignedInEmail() && info.IsAddPublicLib;
    if (subscription || (info.IsShared && !info.LibID.isEmpty())) {
        TAlert::YesNo(MessageTexts[subscription ? msgUserLibRemovePublicLibQuery : msgUserLibRemovePublishLibHint],
                      MessageTexts[msgPrompt]);
        if (AlertModalResult != mrOk && AlertModalResult != mrYes)
            return;
        Shade(true);
        const QPointer<TFrame_UserLibItem> self(this);
        // Kept now, because the callback can no longer ask the library once it has been removed.
        const bool wasShown = FIsShow;
        const auto done = [self, wasShown](const TUserLibSyncCallBackInfo& AInfo) {
            if (!self)
                return;
            self->Shade(false);
            if (AInfo.Code != 0) {
                TToast::ShowToast(AInfo.ServerMessage);
                // The library still exists, so the row stays and only its controls are refreshed.
                if (self->FUserLib)
                    self->UpdateRowButtons();
                return;
            }
            // The library is gone with its row.
            self->FUserLib = nullptr;
            // A flag already set is left alone: if an earlier deletion asked for a rebuild,
            // deleting a hidden library afterwards must not cancel it.
            if (!UserLibManager().IsNeedBuildLibrary)
                UserLibManager().IsNeedBuildLibrary = wasShown;
            // Comes last, because the dialog reads the flag above in this call and then gives the
            // row up for deletion.
            if (self->OnDelete)
                self->OnDelete(self->objectName());
        };
        if (subscription)
            UserLibManager().Sync().RemovePublicLib(info.ID, info.LibID, done);
        else
            UserLibManager().Sync().RemoveUserLib(info.ID, info.LibID, done);
        return;
    }
    TAlert::YesNo(MessageTexts[msgUserLibRemoveUserLibQuery], MessageTexts[msgPrompt]);
    if (AlertModalResult != mrOk && AlertModalResult != mrYes)
        return;
    // Read before RemoveLib, after which the library must not be touched.
    const bool wasShown = FUserLib->Info.IsShow;
    if (!group->RemoveLib(FUserLib, !FUserLib->Info.IsPublicLib)) {
        TToast::ShowToast(MessageTexts[msgUserLibRemoveFailedHint]);
        return;
    }
    FUserLib = nullptr;
    if (wasShown && !UserLibManager().IsNeedBuildLibrary)
        UserLibManager().IsNeedBuildLibrary = true;
    if (OnDelete)
        OnDelete(objectName());
}

#include "moc_FrameUserLibItem.cpp"
