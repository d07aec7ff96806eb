#include "PCommon/Pages/UWireDocumentPageData.h"

#include <QMutexLocker>
#include <algorithm>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"

TWireDocumentPageDataManagement::~TWireDocumentPageDataManagement()
{
    // A bracket still open here is a programming error; a destructor must not throw, so
    // the set simply goes away.
    Q_ASSERT(FCacheCounter == 0);
}

void TWireDocumentPageDataManagement::BeginLoadPageData()
{
    QMutexLocker locker(&FLock);
    ++FCacheCounter;
}

void TWireDocumentPageDataManagement::EndLoadPageData()
{
    QMutexLocker locker(&FLock);
    if (FCacheCounter <= 0)
        return;
    --FCacheCounter;
    if (FCacheCounter == 0) {
        // The handler's own brackets must not trim again while this trim runs.
        ++FCacheCounter;
        try {
            Trim();
        } catch (...) {
            --FCacheCounter;
            throw;
        }
        --FCacheCounter;
    }
}

void TWireDocumentPageDataManagement::AddLoadedPage(TWireAbstractPage* APage)
{
    if (!APage)
        return;
    TLoadPageDataBracket bracket(this);
    FLoadPageList.erase(std::remove(FLoadPageList.begin(), FLoadPageList.end(), APage), FLoadPageList.end());
    FLoadPageList.push_back(APage);
}

void TWireDocumentPageDataManagement::RemoveLoadedPage(TWireAbstractPage* APage)
{
    FLoadPageList.erase(std::remove(FLoadPageList.begin(), FLoadPageList.end(), APage), FLoadPageList.end());
}

void TWireDocumentPageDataManagement::Trim()
{
    if (!FOnCleanPageEvent || FWorkerMode == TPageDataManagementWorkerMode::wmManualManagement)
        return;
    if (FMaxAllowPageCount < 1)
        throw EAssertionFailed(QStringLiteral("Assertion failure (PCommon/Pages/UWireDocumentPageData)"));
    while (int(FLoadPageList.size()) > FMaxAllowPageCount) {
        TWireAbstractPage* oldest = FLoadPageList.front();
        bool failed = false;
        try {
            FOnCleanPageEvent(oldest);
        } catch (...) {
            failed = true;
        }
        if (failed || oldest->IsLoaded()) {
            // The handler could not unload it: forget every page (they stay loaded) and
            // stop, rather than loop or unload the wrong page.
            FLoadPageList.clear();
            return;
        }
        RemoveLoadedPage(oldest);
    }
}
