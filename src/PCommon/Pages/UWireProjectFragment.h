#pragma once
// Moving pages between projects: the selected pages, with the masters they use, are
// written into a fragment (a project archive of its own, ".wz"), and a fragment or a
// whole project file is imported under the selected page or folder.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class TProjectManager;
class TWireAbstractNode;
class TWireDocument;
class TZipArchive;

class TProjectFragment {
public:
    // What the commands ask of the user: a file to save or open (empty: cancelled) and
    // a Yes/No question (true: yes).
    struct TUserInterface {
        std::function<QString(const QString& AProposedName)> SelectExportFile;
        std::function<QString()> SelectImportFile;
        std::function<bool(const QString& AText)> AskYesNo;
    };
    static void SetUserInterface(TUserInterface AInterface);

    explicit TProjectFragment(TProjectManager* AManager) : FManager(AManager) {}

    // The export command: asks for the file, exports, tells the outcome.
    void ExportFragment();
    // Writes the selected nodes into a fragment file; the file is replaced only by a
    // complete fragment. Raises on error.
    void ExportFragmentThrowError(const QString& AFileName);
    // One fragment per page of the project ("pages/<ID>.wz").
    void ExportEveryPageFragment(TZipArchive& AZip);
    // The import command: asks for the file, imports it under the selected node.
    void ImportFragment();
    void ImportFragment(const QString& AFilePath);

private:
    // A fragment document with the open project's settings.
    std::unique_ptr<TWireDocument> NewFragmentDocument() const;
    void CopyRefMasters(TWireAbstractNode* APage, TWireDocument& AFragment) const;
    void CopyRefMastersBelow(TWireAbstractNode* ANode, TWireDocument& AFragment) const;
    void ImportFile(const QString& AFilePath);
    QList<TWireAbstractNode*> DoImport(const QString& AFilePath, TWireAbstractNode* ATarget);
    void ShowMessage(const QString& AText) const;

    TProjectManager* FManager;
};
