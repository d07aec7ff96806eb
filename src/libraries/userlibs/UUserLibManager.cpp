/*
 * Keeps the library group of the signed-in user and connects it with the side panels, the cloud
 * sync and the dialogs. Group() compares the current user's address with the loaded one and loads
 * or drops the group to match, so callers ask it anew instead of keeping the pointer. Each change
 * of group passes through ReplaceGroup, which detaches the panels before the old group is
 * destroyed. Panels are held by weak pointers, as their parent widgets may delete them at any
 * time.
 */
#include "libraries/userlibs/UUserLibManager.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "libraries/ULibraryShareDialogs.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibSync.h"

TWireUserLibManager::TWireUserLibManager() : ShowShareDialog(ShowUserLibShareDialog) {}
// Defined here, where the group and sync types are complete, as their unique_ptr members need that
// to delete them.
TWireUserLibManager::~TWireUserLibManager() = default;

TWireUserLibManager& UserLibManager()
{
    static TWireUserLibManager manager;
    return manager;
}

void TWireUserLibManager::SetRootFolder(const QString& AFolder)
{
    FRootFolder = AFolder;
    // Without dropping the group, Group() would go on answering the one from the former folder,
    // since the user's address has not changed.
    ReplaceGroup(nullptr, QString());
}

void TWireUserLibManager::ReplaceGroup(std::unique_ptr<TWireUserLibGroup> AGroup, const QString& AEmail)
{
    // The panels show the old group's components: they let go of them first.
    for (const QPointer<TFrame_UserLibs>& panel : FPanels)
        if (panel)
            panel->ClearLibrary();
    // This destroys the old group, so pointers taken from it end here. The address is set before
    // the panels rebuild, so that a call of Group() made meanwhile finds the group current and
    // does not load it again.
    FGroup = std::move(AGroup);
    FEmail = AEmail;
    // The sync exists only once Sync() was called; one made later takes the group there. Null is
    // passed on too, so it never keeps the old pointer.
    if (FSync)
        FSync->SetUserLibGroup(FGroup.get());
    if (FGroup)
        BuildLibrary(true, QString());
}

TWireUserLibGroup* TWireUserLibManager::Group()
{
    TUserManager* users = UserManager();
    TUserInfo* user = users ? users->CurrentUser() : nullptr;
    const QString email = user ? user->Email() : QString();
    if (email.isEmpty()) {
        // Only when there is a group to drop: repeated calls without a user leave the panels
        // alone.
        if (FGroup)
            ReplaceGroup(nullptr, QString());
        return nullptr;
    }
    if (!FGroup || email != FEmail)
        Load(email);
    return FGroup.get();
}

// The folder and owner address come from AEmail but the owner's ID and name from the current user,
// so the address must be that user's, as Group() passes it. False also means that this group is
// already loaded.
bool TWireUserLibManager::Load(const QString& AEmail)
{
    TUserManager* users = UserManager();
    TUserInfo* user = users ? users->CurrentUser() : nullptr;
    if (AEmail.isEmpty() || !user || (FGroup && AEmail == FEmail))
        return false;
    const QString root = FRootFolder.isEmpty() ? GetUserLibsFolder() : FRootFolder;
    auto group = std::make_unique<TWireUserLibGroup>(QDir(root).filePath(TWireUserLibGroup::GroupFolderOf(AEmail)));
    group->OwnerID = user->FID;
    group->OwnerEmail = AEmail;
    group->OwnerName = user->FNickName;
    group->Load();
    // Copied now, because the pointer is null once the group has been moved on.
    const QString backup = group->IndexBackup();
    ReplaceGroup(std::move(group), AEmail);
    // The user learns that the libraries start empty, and where the old list is kept.
    if (!backup.isEmpty())
        TAlert::Ok(QString(MessageTexts[msgUserLibIndexDamagedHint]).replace(QLatin1String("%s"), QDir::toNativeSeparators(backup)));
    return true;
}

void TWireUserLibManager::Clear()
{
    ReplaceGroup(nullptr, QString());
    GetAppOption()->UserLibOpenedIndex = -1;
}

bool TWireUserLibManager::CheckUserLibsAvailable()
{
    // Asking may itself load the group. The index file is then looked up on the disk, so a group
    // whose index has vanished counts as unavailable.
    TWireUserLibGroup* group = Group();
    return group && QFileInfo::exists(group->GetIndexPath());
}

TFrame_UserLibs* TWireUserLibManager::CreateUserLibPanel(QWidget* AParent)
{
    auto* panel = new TFrame_UserLibs(AParent);
    if (AParent && AParent->layout())
        AParent->layout()->addWidget(panel);
    // Pointers to deleted panels have turned null and are dropped here.
    FPanels.removeAll(nullptr);
    // Listed before its first build, so a group change from here on reaches this panel too.
    FPanels.append(panel);
    panel->BuildLibrary(false, QString());
    return panel;
}

TWireUserLibSync& TWireUserLibManager::Sync()
{
    if (!FSync) {
        FSync = std::make_unique<TWireUserLibSync>();
        FSync->SetUserLibGroup(FGroup.get());
        // While the manager dialog is open a rebuild is only noted, and which library to show is
        // not remembered.
        FSync->OnRebuild = [this](const QString& ALibGuid) {
            if (FIsShowManagerDlg)
                IsNeedBuildLibrary = true;
            else
                BuildLibrary(true, ALibGuid);
        };
    }
    return *FSync;
}

bool TWireUserLibManager::IsCreatedPanel() const
{
    for (const QPointer<TFrame_UserLibs>& panel : FPanels)
        if (panel)
            return true;
    return false;
}

void TWireUserLibManager::BuildLibrary(bool AIsRefreshDrawerInfo, const QString& AShowLibGuid)
{
    // Cleared first, so that a request arriving during the rebuild is not lost.
    IsNeedBuildLibrary = false;
    FPanels.removeAll(nullptr);
    for (const QPointer<TFrame_UserLibs>& panel : FPanels)
        panel->BuildLibrary(AIsRefreshDrawerInfo, AShowLibGuid);
}

QStringList TWireUserLibManager::ChoosePictureFiles(QWidget* AParent) const
{
    // A chooser that is set replaces the system's dialog entirely; otherwise a cancelled dialog
    // gives an empty list.
    if (PictureChooser)
        return PictureChooser(AParent);
    return QFileDialog::getOpenFileNames(AParent, QString(), QString(), QStringLiteral("Image Files (*.jpg *.png *.jpeg)"));
}

QString TWireUserLibManager::ChooseFile(QWidget* AParent, TFileChoice AKind, const QString& AProposed) const
{
    if (FileChooser)
        return FileChooser(AKind, AProposed);
    const QString ext = TWireUserLibGroup::LibFileExt();
    switch (AKind) {
    case TFileChoice::fcImportLib:
        return QFileDialog::getOpenFileName(AParent, QString(), QString(),
                                            QStringLiteral("Wirefold LibFile (*%1)").arg(ext));
    case TFileChoice::fcExportLib: {
        // A dialog object rather than the static call, because it can add a suffix: mid(1) turns
        // ".wfl" into "wfl", and a typed "parts" becomes "parts.wfl". Cancelling gives an empty
        // string.
        QFileDialog dialog(AParent, QString(), AProposed, QStringLiteral("Wirefold LibFile(*%1)").arg(ext));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(ext.mid(1));
        dialog.selectFile(AProposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                    : QString();
    }
    case TFileChoice::fcThumbnail:
        return QFileDialog::getOpenFileName(AParent, QString(), QString(), MessageTexts[msgImage] + QStringLiteral(" (*.png)"));
    }
    return QString();
}

void TWireUserLibManager::SetIsShowManagerDlg(bool AValue)
{
    FIsShowManagerDlg = AValue;
    // Opening and closing both reset the note, so a caller that wants the pending rebuild reads it
    // before passing false.
    IsNeedBuildLibrary = false;
}

void TWireUserLibManager::ShowAddComToMyLibDlg(QWidget* AParent, const QString& AComName)
{
    // The dialog below runs its own event loop, in which a second request could arrive.
    if (FIsShowAddDlg)
        return;
    TWireUserLibGroup* group = Group();
    if (!group)
        return;
    FIsShowAddDlg = true;
    // Resets the flag on each way out, early returns and exceptions included.
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{FIsShowAddDlg};
    TWireUserLibAsset* lib = nullptr;
    QString name;
    {
        TFrm_AddComToLibDlg dialog(AParent);
        dialog.SetUserLibGroup(group);
        dialog.SetComName(AComName);
        if (dialog.exec() != mrOk)
            return;
        lib = dialog.IsNewLibrary() ? group->CreateLib(dialog.NewLibraryName(), QString())
                                    : group->FindLib(dialog.GetUserLibID());
        name = dialog.ComName();
    }
    if (!lib)
        return;
    // A library with 499 components still takes one more; at 500 the user gets the hint and
    // nothing is added.
    if (lib->GetAvailableComCount() >= TWireUserLibAsset::kMaxComs) {
        TAlert::Ok(MessageTexts[msgUserLibExceedMaxComsHint]);
        return;
    }
    // The adding itself is left to the callback, which gets the name as edited in the dialog.
    if (OnAddComToLib)
        OnAddComToLib(lib, name);
}
