#pragma once
// The settings a project document keeps beside its node tree: page-format versions,
// the project's own parameters, preview settings, favourite colours and team data.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "PCommon/Access/UEnterpriseTypes.h"
#include "PCommon/Pages/UWirePagesTypes.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/UWireTypes.h"


class TWireParamBase {
public:
    virtual ~TWireParamBase() = default;
};

class TWirePageParam : public TWireParamBase {
public:
    QString Version;
    QString MinAllowVersion;

    void Assign(const TWirePageParam& AParam);
    bool IsEqual(const TWirePageParam& AParam) const;
};

class TWireProjectParam : public TWireParamBase {
public:
    QString ID;
    QString Title;
    QString Version;
    QString MinAllowVersion;
    TWireProjectType ProjectType = TWireProjectType::ptPersonalProject;
    TWireProjectParams Params;
    QString Filename_2_2_8_version;

    void Assign(const TWireProjectParam& AParam);
    bool IsEqual(const TWireProjectParam& AProjectParam) const;
};

class TWirePreviewParam : public TWireParamBase {
public:
    using TNotifyEvent = std::function<void(TWirePreviewParam* Sender)>;

    // Raised after a setter changed a value; never by Assign.
    TNotifyEvent OnChange;

    bool IsDisplayComment() const { return FIsDisplayComment; }
    bool IsDisplayLink() const { return FIsDisplayLink; }
    bool IsDisplayRemark() const { return FIsDisplayRemark; }
    bool IsDisplayHoverLink() const { return FIsDisplayHoverLink; }
    TShellDrawMode ShellDrawMode() const { return FShellDrawMode; }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    bool IsShowControllerPanel() const { return FIsShowControllerPanel; }
    TShellOS ShellOS() const { return FShellOS; }
    bool IsShowPreviewTools() const { return FIsShowPreviewTools; }

    void SetIsDisplayComment(bool AValue);
    void SetIsDisplayLink(bool AValue);
    void SetIsDisplayRemark(bool AValue);
    void SetIsDisplayHoverLink(bool AValue);
    void SetShellDrawMode(TShellDrawMode AValue);
    void SetBackgroundColor(TAlphaColor AValue);
    void SetIsShowControllerPanel(bool AValue);
    void SetShellOS(TShellOS AValue);
    void SetIsShowPreviewTools(bool AValue);

    QString FVersion;

    // Copies every value but the version, silently.
    void Assign(const TWirePreviewParam& AParam);
    bool IsEqual(const TWirePreviewParam& APreviewParam) const;

private:
    template <typename T>
    void Change(T& AField, const T& AValue);

    bool FIsDisplayComment = false;
    bool FIsDisplayLink = false;
    bool FIsDisplayRemark = false;
    bool FIsDisplayHoverLink = false;
    TShellDrawMode FShellDrawMode = TShellDrawMode::SmNormal;
    TAlphaColor FBackgroundColor = 0;
    bool FIsShowControllerPanel = false;
    TShellOS FShellOS = TShellOS::SoIOS;
    bool FIsShowPreviewTools = false;
};

class TWireColorParams : public TWireParamBase {
public:
    QString FVersion;
    // The favourite colours, in order; owned.
    std::vector<std::unique_ptr<TColorValue>> FFavoriteColors;

    // Copies the version and appends copies of the other's colours to the own ones.
    void Assign(const TWireColorParams& AParams);
    bool IsEqual(const TWireColorParams& AColorParams) const;
};

class TWireEnterpriseParam : public TWireParamBase {
public:
    QString FSyncID;
    qint32 FSyncVersion = 0;
    QList<TEnterpriseMemberInfo> FMemberList;
    bool FIsModified = false;
    qint32 FAuthor = 0;
    QDateTime FCreateTime;
    bool FIsProjectTitleModified = false;

    // The name of the member, or "Unknown" (in the user's language) when the list has no such member.
    QString GetAuthorName(int AMemberID) const;
    bool HasMember(int AMemberID) const;
};
