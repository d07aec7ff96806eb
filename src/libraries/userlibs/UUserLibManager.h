#pragma once
// The one keeper of the signed-in user's component libraries, and the way the page's
// components are added to one of them.
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TWireUserLibGroup;
class TWireUserLibAsset;

class TWireUserLibManager {
public:
    TWireUserLibManager();
    ~TWireUserLibManager();

    // The libraries of the signed-in user, read when the user changes; none without one.
    TWireUserLibGroup* Group();
    // Asks for the library and the name (a new library when the user has none to change);
    // a library holding 500 components takes no more. The answer goes to OnAddComToLib.
    void ShowAddComToMyLibDlg(QWidget* AParent, const QString& AComName);
    std::function<void(TWireUserLibAsset* ALib, const QString& AComName)> OnAddComToLib;

    // Where the users' groups live (the user libraries folder unless set).
    void SetRootFolder(const QString& AFolder);

    static constexpr int kMaxComsInLib = 500;

private:
    QString FRootFolder;
    QString FEmail;
    std::unique_ptr<TWireUserLibGroup> FGroup;
    bool FIsShowAddDlg = false;
};

TWireUserLibManager& UserLibManager();
