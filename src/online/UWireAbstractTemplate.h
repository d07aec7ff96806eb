#pragma once
// Project and page templates: what a template is (platform, size, category, versions,
// where its file lies), the categories they are listed under, and the small catalogue the
// program carries itself. A template's file is an ordinary project file; the built-in
// ones are written into the templates folder the first time they are asked for.
#include <QList>
#include <QString>

#include "PCommon/Pages/UWireProjectFragment.h"
#include "Tavren/UWireTypes.h"

enum class TTemplateCategory { tcTemplate, tcSample, tcPage, tcLayout };

struct TTemplateTypeIDItem {
    TTemplateCategory ItemType = TTemplateCategory::tcTemplate;
    int ID = 0;
    QString TypeTitle;
};

struct TAbstractTemplate {
    QString FID;
    TWireTemplateType FTemplateType = TWireTemplateType::ttProjectTemplate;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    QString FTitle;
    int FWidth = 0;
    int FHeight = 0;
    bool FIsLandscape = false;
    QString FAuthor;
    QString FViewURL;
    QString FProjectVersion;
    QString FPageVersion;
    // The blank entry of the new-project dialog: no file, nothing to describe.
    bool FIsEmpty = false;
    // Project and sample templates are listed by category, page templates by function.
    int FCategoryID = 0;
    int FFuncID = 0;

    // "templates/project/<ID>/<Title>.wf" or "templates/page/<ID>/<Title>.wf" in the
    // templates folder; the ID and the title are made safe as file names.
    QString LocalFilePath() const;
    bool IsDownload() const;
};

// The categories of project templates and the functions of page templates, in the order
// they are offered.
QList<TTemplateTypeIDItem> ProjectCategoryList();
QList<TTemplateTypeIDItem> PageFunctionList();
QString GetTemplateTypeTileByID(TTemplateCategory AKind, int AID);
// -2 ("all") for a title no category of the kind has.
int GetTemplateTypeIDByTitle(TTemplateCategory AKind, const QString& ATitle);

// Every template the program offers, in list order.
QList<TAbstractTemplate> TemplateList();
// Versions compare as dotted numbers; an empty version passes.
bool IsTemplateVersionSupported(const TAbstractTemplate& ATemplate);

// Makes the template's file when it is not there yet. Throws ETavrenError with a message
// for the user when it cannot be written.
void DownloadTemplate(const TAbstractTemplate& ATemplate);
