#pragma once
// The hook through which every request to the services tells them who is calling.
#include "Tavren/Tavren.HttpUtils.h"
#include <QString>
#include <functional>

// Adds "clientversion", "system" and "lang" to every request for the service API
// (a URL that contains ApiBaseURL); other requests pass unchanged. Raises nothing.
class TBeforeRequestCallback : public IBeforeRequestCallback {
public:
    // The language key by default comes from the language manager.
    explicit TBeforeRequestCallback(std::function<QString()> ALanguageKey = {});
    void BeforeRequest(TBaseRequest* ARequest) override;

private:
    std::function<QString()> FLanguageKey;
};

// Registers the before-request hook with the request group (once, at start-up).
void RegisterBeforeRequestHook();
