#pragma once
// The client of the template service: categories, the lists of samples, project and page
// templates, the download of a template's file or thumbnail into the templates folder and
// the upload of a template archive. It keeps no state: every call is one request tied to
// its owner (freeing the owner abandons it) and answers exactly once on the main thread,
// except a thumbnail download without an address, which starts nothing and answers never.
#include "PCommon/Pages/UWireProjectFragment.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "online/UWireAbstractTemplate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class TTemplateSyncManager {
public:
    // Page templates come 100 to a page of the list.
    static constexpr int KPageSize = 100;

    using TCategoryProc = std::function<void(const QList<TTemplateTypeIDItem>& AList, const TCallbackInfo& AResult)>;
    using TTemplateListProc = std::function<void(const QList<TAbstractTemplate>& AList, const TCallbackInfo& AResult)>;
    using TPageListProc = std::function<void(const QList<TAbstractTemplate>& AList, int AIndex, int ATotal,
                                             const TCallbackInfo& AResult)>;
    using TProcessProc = std::function<void(int APercent)>;
    using TResultProc = std::function<void(const TCallbackInfo& AResult)>;
    using TUploadProc = std::function<void(const QString& AZipPath, const QString& AURL, const TCallbackInfo& AResult)>;

    static void GetProjectCategory(QObject* AComponent, TCategoryProc ACallBackProc);
    static void GetSampleCategory(QObject* AComponent, TCategoryProc ACallBackProc);
    static void GetPageCategory(QObject* AComponent, TCategoryProc ACallBackProc);
    // Samples for ttSampleTemplate, project templates for ttProjectTemplate.
    static void GetTemplateList(QObject* AComponent, TWireTemplateType ATemplateType, TTemplateListProc ACallBackProc);
    // One page (from 1) of the page-template list and the service's total.
    static void GetPageList(QObject* AComponent, int AIndex, TPageListProc ACallBackProc);
    // The template's file into its LocalFilePath, written aside and renamed into place, so
    // that an interrupted download never passes for a template.
    static void DownloadTemplate(QObject* AComponent, const TAbstractTemplate& ATemplate, TProcessProc AProcessProc,
                                 TResultProc AResultProc);
    static void DownloadPage(QObject* AComponent, const TAbstractTemplate& ATemplate, TProcessProc AProcessProc,
                             TResultProc AResultProc);
    static void DownloadThumb(QObject* AComponent, const TAbstractTemplate& ATemplate, TProcessProc AProcessProc,
                              TResultProc AResultProc);
    static void Upload(QObject* AComponent, const QString& AZipPath, const TTemplateUploadOptions& AOptions,
                       TUploadProc ACallBackProc);

    // A template object of the kind from one entry of a list reply.
    static TAbstractTemplate TemplateFromJson(TWireTemplateType AType, const TWireJson& AObject);

private:
    static void DoGetCategory(QObject* AComponent, TTemplateCategory AKind, TCategoryProc ACallBackProc);
    static void DoDownload(QObject* AComponent, TWireAddress AEndpoint, const QString& AFailText,
                           const TAbstractTemplate& ATemplate, TProcessProc AProcessProc, TResultProc AResultProc);
    // Keeps the download (a thumbnail: a picture of a picture's weight) at ATarget.
    static void DoDownloadURL(QObject* AComponent, const QString& AURL, const QString& ATarget, TDownloadKind AKind,
                              TProcessProc AProcessProc, TResultProc AResultProc);
};
