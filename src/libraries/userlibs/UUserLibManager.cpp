#include "libraries/userlibs/UUserLibManager.h"

#include <QDir>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/UUserLibAssets.h"

TWireUserLibManager::TWireUserLibManager() = default;
TWireUserLibManager::~TWireUserLibManager() = default;

TWireUserLibManager& UserLibManager()
{
    static TWireUserLibManager manager;
    return manager;
}

void TWireUserLibManager::SetRootFolder(const QString& AFolder)
{
    FRootFolder = AFolder;
    FGroup.reset();
    FEmail.clear();
}

TWireUserLibGroup* TWireUserLibManager::Group()
{
    TUserManager* users = UserManager();
    TUserInfo* user = users ? users->CurrentUser() : nullptr;
    const QString email = user ? user->Email() : QString();
    if (email.isEmpty()) {
        FGroup.reset();
        FEmail.clear();
        return nullptr;
    }
    if (!FGroup || email != FEmail) {
        const QString root = FRootFolder.isEmpty() ? GetUserLibsFolder() : FRootFolder;
        FGroup = std::make_unique<TWireUserLibGroup>(QDir(root).filePath(TWireUserLibGroup::GroupFolderOf(email)));
        FGroup->OwnerID = user->FID;
        FGroup->OwnerEmail = email;
        FGroup->OwnerName = user->FNickName;
        FGroup->Load();
        FEmail = email;
    }
    return FGroup.get();
}

void TWireUserLibManager::ShowAddComToMyLibDlg(QWidget* AParent, const QString& AComName)
{
    if (FIsShowAddDlg)
        return;
    TWireUserLibGroup* group = Group();
    if (!group)
        return;
    FIsShowAddDlg = true;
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
    if (lib->GetAvailableComCount() >= kMaxComsInLib) {
        TAlert::Ok(MessageTexts[msgUserLibExceedMaxComsHint]);
        return;
    }
    if (OnAddComToLib)
        OnAddComToLib(lib, name);
}
