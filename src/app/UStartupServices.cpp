#include "app/UStartupServices.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"

TBeforeRequestCallback::TBeforeRequestCallback(std::function<QString()> ALanguageKey)
    : FLanguageKey(std::move(ALanguageKey))
{
    if (!FLanguageKey)
        FLanguageKey = [] { return LanguageManager()->CurrentLanguageID().LangKey; };
}

void TBeforeRequestCallback::BeforeRequest(TBaseRequest* ARequest)
{
    // Before the catalogue is built the API address is empty, and an empty text would
    // match every URL: nothing is an API request then.
    if (!ARequest || ApiBaseURL.isEmpty())
        return;
    try {
        if (!ARequest->GetURL().contains(ApiBaseURL))
            return;
        ARequest->AddParameter(QStringLiteral("clientversion"), ClientVersion(), false);
        ARequest->AddParameter(QStringLiteral("system"), GetClientOSName(), false);
        ARequest->AddParameter(QStringLiteral("lang"), FLanguageKey(), false);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TBeforeRequestCallback.BeforeRequest ") + ExceptionMessage(e));
    }
}

void RegisterBeforeRequestHook()
{
    TNetworkServiceGroup::Instance().RegisterCallback(std::make_shared<TBeforeRequestCallback>());
}
