#pragma once
// The owner's dialogs for the members a library is shared with: the members listed from
// the service, rows checked by a click and removed together, members picked from the
// user's team (and, for a component library, added by their account's e-mail address).
// One request at a time: the content is disabled while one runs. The team component
// library and the style library dialogs are one design over two services.
#include <QList>
#include <functional>
#include <vector>

#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UWireEnterpriseType.h"
#include "libraries/styles/UComStyleLibraryDatas.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The members of one library as a dialog keeps them: a member is the same member when the
// identifiers are equal, so adding one that is listed replaces it.
class TLibraryShareModel {
public:
    void RefreshMemberList(const std::vector<TEnterpriseMember>& AMembers) { FMembers = AMembers; }
    void AddMember(const TEnterpriseMember& AMember);
    void RemoveMember(const TEnterpriseMember& AMember);
    const std::vector<TEnterpriseMember>& GetMembers() const { return FMembers; }
    int GetMemberCount() const { return int(FMembers.size()); }

private:
    std::vector<TEnterpriseMember> FMembers;
};

// The service side of a share dialog: each call answers once, success or failure text.
struct TLibraryShareService {
    using TFail = std::function<void(const QString& AText)>;
    using TText = std::function<void(const QString& AText)>;
    using TMembers = std::function<void(const std::vector<TEnterpriseMember>& AMembers)>;
    std::function<void(QObject* AOwner, TMembers ASuccess, TFail AFail)> GetMembers;
    std::function<void(QObject* AOwner, const QString& AEmail, TText ASuccess, TFail AFail)> AddByEmail;
    std::function<void(QObject* AOwner, const std::vector<TEnterpriseMember>& AMembers, TText ASuccess, TFail AFail)>
        AddMembers;
    std::function<void(QObject* AOwner, const std::vector<TEnterpriseMember>& AMembers, TText ASuccess, TFail AFail)>
        RemoveMembers;
};

class TFrm_LibraryShareDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    // AByEmail: members are also added by address (an edit and its button), and the team
    // picker has a button of its own.
    TFrm_LibraryShareDlg(QWidget* AOwner, const QString& ATitle, const QString& ALibName, bool AByEmail);

    // The members the library is shared with now (the opener shows the count).
    int ShareCount() const { return FModel.GetMemberCount(); }
    bool IsBusy() const { return FBusy; }
    QListWidget* MemberList() const { return Lst_User; }

protected:
    // The service and the first request: a subclass's constructor sets them up.
    void SetService(TLibraryShareService AService) { FService = std::move(AService); }
    void RequestMembers();

private:
    void RefreshMembers();
    void AddByEmail();
    // Offers the team's members not yet shared with in the member picker and adds those
    // picked.
    void ShowAddMember();
    void AppendRow(const TEnterpriseMember& AMember);
    void RemoveChecked();
    void UpdateCount();
    void SetBusy(bool ABusy);
    void ToastHint(const QString& AText);

    TLibraryShareService FService;
    TLibraryShareModel FModel;
    bool FBusy = false;
    QWidget* Lay_Background;
    QLabel* Lab_Name;
    QLabel* Lab_ShareCount;
    QLabel* Lab_NoMember;
    QListWidget* Lst_User;
    QString FPickerTitle;
    QLineEdit* Edt_UserEmail = nullptr;
    QPushButton* Btn_Add;
    QPushButton* Btn_RecentAdd = nullptr;
    QPushButton* Btn_Remove;
    QPushButton* Btn_Close;
};

// A style library's members, through the style libraries' cloud manager.
class TFrm_EnterpriseStyleShareDlg : public TFrm_LibraryShareDlg {
    Q_OBJECT
public:
    TFrm_EnterpriseStyleShareDlg(QWidget* AOwner, const TLibraryRec& ALib);

private:
    TLibraryRec FLib;
};

// A team component library's members, through the team service's library sharing
// ("/lib/SharedUsers", "/lib/share", "/lib/unshare") for the library's cloud identifier.
class TFrm_EnterpriseLibShareDlg : public TFrm_LibraryShareDlg {
    Q_OBJECT
public:
    TFrm_EnterpriseLibShareDlg(QWidget* AOwner, const QString& ALibServerID, const QString& ALibName);
};

class TWireUserLibAsset;
// The share dialog of a published component library, shown modally; its share count is
// kept in the library afterwards. True once it was shown.
bool ShowUserLibShareDialog(QWidget* AParent, TWireUserLibAsset* ALib);
