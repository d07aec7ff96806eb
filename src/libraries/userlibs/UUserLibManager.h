#pragma once
// The one keeper of the signed-in user's component libraries: it loads them for the user,
// rebuilds the "My Libraries" panels that show them, and runs the dialog through which the
// page's components are added to one of them.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class TFrame_UserLibs;
class TWireUserLibGroup;
class TWireUserLibAsset;
class TWireUserLibSync;

class TWireUserLibManager {
public:
    TWireUserLibManager();
    ~TWireUserLibManager();

    // The libraries of the signed-in user, read when the user changes; none without one.
    TWireUserLibGroup* Group();
    // The libraries loaded now, without looking at who is signed in.
    TWireUserLibGroup* LoadedGroup() const { return FGroup.get(); }
    // Reads the libraries of that user; false without an address or when they are the
    // ones loaded. An unreadable group index is reported to the user.
    bool Load(const QString& AEmail);
    // Forgets the loaded libraries (the user signed out).
    void Clear();
    // The group index of the signed-in user exists.
    bool CheckUserLibsAvailable();

    // Makes a "My Libraries" panel filling AParent and builds it.
    TFrame_UserLibs* CreateUserLibPanel(QWidget* AParent);
    bool IsCreatedPanel() const;
    // Rebuilds every panel (AIsRefreshDrawerInfo: its library list too), opening the
    // library given; nothing while nobody is signed in.
    void BuildLibrary(bool AIsRefreshDrawerInfo, const QString& AShowLibGuid);

    // Asks for the library and the name (a new library when the user has none to change);
    // a library holding 500 components takes no more. The answer goes to OnAddComToLib.
    void ShowAddComToMyLibDlg(QWidget* AParent, const QString& AComName);
    std::function<void(TWireUserLibAsset* ALib, const QString& AComName)> OnAddComToLib;

    // The picture files to import, asked of the user (a replacement may answer instead).
    QStringList ChoosePictureFiles(QWidget* AParent) const;
    std::function<QStringList(QWidget*)> PictureChooser;
    // One file asked of the user: a library file to import or to export to (proposed
    // name given), or a thumbnail picture. Empty when cancelled. A replacement may answer.
    enum class TFileChoice { fcImportLib, fcExportLib, fcThumbnail };
    QString ChooseFile(QWidget* AParent, TFileChoice AKind, const QString& AProposed = QString()) const;
    std::function<QString(TFileChoice, const QString&)> FileChooser;

    // The library manager dialog is open; a rebuild of the panels asked meanwhile waits
    // for it to close (IsNeedBuildLibrary). Setting the flag clears the wait.
    bool IsShowManagerDlg() const { return FIsShowManagerDlg; }
    void SetIsShowManagerDlg(bool AValue);
    bool IsNeedBuildLibrary = false;
    // The public library browser is open (it is opened once at a time).
    bool IsShowPublicDlg() const { return FIsShowPublicDlg; }
    void SetIsShowPublicDlg(bool AValue) { FIsShowPublicDlg = AValue; }

    // Where the users' groups live (the user libraries folder unless set).
    void SetRootFolder(const QString& AFolder);

    // The cloud client of the loaded libraries; what it changes is rebuilt in the panels
    // (or when the manager dialog closes).
    TWireUserLibSync& Sync();
    // Shares a cloud library with chosen members of the user's team (the share dialog
    // unless replaced); true when the sharing changed. Without it the share buttons stay
    // disabled.
    std::function<bool(QWidget* AParent, TWireUserLibAsset* ALib)> ShowShareDialog;

private:
    void ReplaceGroup(std::unique_ptr<TWireUserLibGroup> AGroup, const QString& AEmail);
    QString FRootFolder;
    QString FEmail;
    std::unique_ptr<TWireUserLibGroup> FGroup;
    std::unique_ptr<TWireUserLibSync> FSync;
    QList<QPointer<TFrame_UserLibs>> FPanels;
    bool FIsShowAddDlg = false;
    bool FIsShowManagerDlg = false;
    bool FIsShowPublicDlg = false;
};

TWireUserLibManager& UserLibManager();
