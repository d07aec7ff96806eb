#pragma once
// The desktop program's factory: the default storage, with prompts that talk to the user.
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"

class TProjectDesktopManagerAlert : public IProjectAlert {
public:
    // Files from this size on take long enough to open to deserve a wait notice.
    static constexpr qint64 PromptFileSize = 204800;

    bool IsOpenProjectShowPrompt(const QString& AFilename) override;
    void ShowOpenPropInfo(const QString& AContent) override;
    void ShowOpenProgressPropInfo(const QString& AContent, int AProgress) override;
    void HideOpenPropInfo() override;
    void ShowProjectConvertAlert(const QString&) override {}
    void Alert(const QString& AContent) override;
};

class TProjectDesktopManagerFactory : public TProjectDefaultFactory {
public:
    std::unique_ptr<IProjectAlert> CreateProjectAlert() override;
};
