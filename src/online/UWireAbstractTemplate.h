#pragma once
// Samples, project and page templates: what a template is (platform, size, category,
// versions, where its file and thumbnail lie), the categories they are listed under, and
// the small catalogue the program carries itself. A template's file is an ordinary
// project file; the built-in ones are written into the templates folder the first time
// they are asked for.
#include <QDateTime>
#include <QList>
#include <QString>

#include "PCommon/Pages/UWireProjectFragment.h"
#include "Tavren/UWireTypes.h"

enum class TTemplateCategory { tcTemplate, tcSample, tcPage, tcLayout };

// The answer of a template service call: 0 is success; the text is the service's
// message or one of ours.
struct TCallbackInfo {
    int Code = 0;
    QString ServerInfo;
};

struct TTemplateTypeIDItem {
    TTemplateCategory ItemType = TTemplateCategory::tcTemplate;
    int ID = 0;
    QString TypeTitle;
    bool operator==(const TTemplateTypeIDItem&) const = default;
};

struct TAbstractTemplate {
    QString FID;
    TWireTemplateType FTemplateType = TWireTemplateType::ttProjectTemplate;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    QString FTitle;
    int FWidth = 0;
    int FHeight = 0;
    bool FIsLandscape = false;
    QString FDescription;
    QString FAuthor;
    QString FThumbURL;
    QString FViewURL;
    // Server times, UTC.
    QDateTime FUpdateTime;
    QDateTime FAddTime;
    QString FProjectVersion;
    QString FPageVersion;
    // The blank entry of the new-project dialog: no file, nothing to describe.
    bool FIsEmpty = false;
    // Samples and project templates: their page count and category.
    int FPageCount = 0;
    int FCategoryID = 0;
    // Page templates: their layout and function categories.
    int FLayoutID = 0;
    int FFuncID = 0;

    // "templates/<sample|project|page>/<ID>/<Title>.<wf|wf|wz>" in the templates folder;
    // the ID and the title are made safe as file names. Empty for the blank entry.
    QString LocalFilePath() const;
    // "templates/<sample|project|page>/thumb/<ID>.png"; empty for the blank entry.
    QString LocalThumbPath() const;
    bool IsDownload() const;
};

// A title or an ID from outside as one file name component: no separators, control
// characters or characters other systems refuse, no leading dots, at most 200 bytes;
// "_" when nothing is left.
QString SafeFileComponent(const QString& AText);

// An address from a reply that may be fetched or opened: http or https only.
bool IsFetchableAddress(const QString& AURL);

// "ttSampleTemplate", "ttProjectTemplate", "ttPageTemplate"; an unknown name is a sample.
QString TemplateTypeName(TWireTemplateType AType);
TWireTemplateType StrToTemplateType(const QString& AText);

// Versions compare as dotted numbers ("10.0" is newer than "2.9"); an empty version passes.
bool IsTemplateVersionSupported(const TAbstractTemplate& ATemplate);

// ---- the templates the program carries itself ----------------------------------------------
// Offered while the template service has listed none of a kind (offline, or before its
// first answer); their files are written on the spot rather than downloaded.

// The categories of one kind, in the order they are offered.
QList<TTemplateTypeIDItem> BuiltInCategoryList(TTemplateCategory AKind);
QList<TAbstractTemplate> BuiltInTemplateList();
bool IsBuiltInTemplate(const TAbstractTemplate& ATemplate);
// Writes a built-in template's file when it is not there yet. Throws ETavrenError with a
// message for the user when it cannot be written.
void WriteBuiltInTemplate(const TAbstractTemplate& ATemplate);

// Writes the built-in templates as the seed of the service stand-in into AFolder: one file
// and one thumbnail per template and "seed.json", which lists them with the fields the
// template service answers and their categories. Throws ETavrenError when it cannot.
void WriteTemplateSeed(const QString& AFolder);
