#pragma once
// Moves the component libraries and templates of older versions, which lived in shared
// folders of no account, into the signed-in user's library store: the oldest layout
// ("<data>/Wirefold/libs/{coms,templates,images}/<library>") is copied into the
// intermediate one ("<user data>/libs/{coms,templates,images}/<library>"), then every
// intermediate library folder becomes a library of the user with an index built from its
// sheets. A converted folder keeps a "compatible.dat" marker and is never converted again.
#include <QString>

class QWidget;

class TUserAssetsCompatible {
public:
    QString UserEmail;
    QString UserID;
    QString UserName;

    // Something to copy or convert.
    bool CanUpdateAsset() const;
    // The copy, then the conversion; a failure is logged and ends the run. Always true.
    bool ExecUpdateAsset();

    // Builds "index.xml" of the folder from its sheets ("component" per sheet; a sheet that
    // cannot be read is deleted). AIndexData: the index's root as XML text (else the
    // folder's own index is read). False when the folder is missing or the index fails.
    static bool DoMakeCompatible_2_2(const QString& ADirName, const QString& AIndexData);
    // Turns older template sheets ("wireup" holding "controls") into current ones; true
    // when at least one was converted.
    static bool DoMakeTemplateCompatible_2_2(const QString& ADirName);

    // The folders of the two older layouts (tests point them elsewhere).
    QString OldestRoot;         // default: "<data>/Wirefold/libs"
    QString IntermediateRoot;   // default: "<user data>/libs"
    QString StoreRoot;          // default: the user libraries' folder

private:
    QString Oldest() const;
    QString Intermediate() const;
    void CopyOldest();
    void ConvertIntermediate();
    void ConvertFolder(const QString& AKindFolder, const QString& ALibFolder, bool AIsTemplate);
};

// The start-up upgrade: runs once per request of the options that ask for it (cleared
// first) for the signed-in user, outside a demo player, behind a wait window over
// AWindow. False when nothing ran.
bool RunUserAssetsUpgrade(QWidget* AWindow, const QString& AEmail, const QString& AUserID, const QString& AUserName);
