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

// ---- template upload ----------------------------------------------------------------------

#include <QImage>

#include "Tavren/UWireTypes.h"

enum class TWireTemplateType { ttSampleTemplate, ttProjectTemplate, ttPageTemplate };

struct TTemplateUploadOptions {
    // Filled by the upload dialog.
    QString Title;
    QString Description;
    QString Category;
    // The category's ID at the template service.
    int ProjectCategory = 0;
    // Filled from the project.
    TWireTemplateType TemplateType = TWireTemplateType::ttProjectTemplate;
    TWirePlatform Platform = TWirePlatform::WtMobile;
    int Width = 0;
    int Height = 0;
    int PageCount = 0;
    bool Landscape = false;
};

class TTemplateUpload {
public:
    // The service's answer: a code (0: accepted), its text and the template's address.
    using TUploadDone = std::function<void(const QString& AZipFile, const QString& AAddress, int ACode, const QString& AText)>;
    // What the upload needs of the layers above: the dialog (false: cancelled), a picture
    // of a page, the template service, the shell that opens an address, the OK box.
    struct THooks {
        std::function<bool(TTemplateUploadOptions& AOptions)> ShowDialog;
        std::function<QImage(TWireAbstractNode* APage)> PagePicture;
        std::function<void(const QString& AZipFile, const TTemplateUploadOptions& AOptions, TUploadDone ADone)> Upload;
        std::function<void(const QString& AAddress)> OpenAddress;
        std::function<void(const QString& AText)> ShowMessage;
    };
    static void SetHooks(THooks AHooks);

    // The upload command of the project manager; every error ends in a message.
    static void UploadTemplate(TProjectManager* AManager, TWireTemplateType AType);
    // The template zip of the open project, written to AZipFile: a fragment and a
    // picture per page, their index "pages/pages.xml" and the project as "data.wf".
    static void WriteTemplateZip(TProjectManager* AManager, const QString& AZipFile);
};
