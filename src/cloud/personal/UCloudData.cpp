/*
 * Turns one project entry of the cloud service's JSON into a record and keeps its time and its
 * display date in step.
 */
#include "cloud/personal/UCloudData.h"

#include "Tavren/Service/UHttpUtilsEx.h"

void TCloudProjectInfo::SetLatestVersionTime(const QDateTime& AValue)
{
    FLatestVersionTime = AValue;
    // Case matters in these formats: MM is the month, mm the minutes.
    LastDate = AValue.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') + AValue.toString(QStringLiteral("HH:mm"));
}

TCloudProjectInfo CloudProjectFromJson(const TWireJson& AObject)
{
    TCloudProjectInfo info;
    info.ID = JsonMemberString(AObject, "ID");
    info.Name = JsonMemberString(AObject, "Title");
    info.key = JsonMemberString(AObject, "Key");
    info.PublishedState = JsonMemberBool(AObject, "Published");
    info.Version = JsonMemberString(AObject, "Version");
    info.PageVersion = JsonMemberString(AObject, "PageVersion");
    info.ShareURL = JsonMemberString(AObject, "ShareURL");
    info.Password = JsonMemberString(AObject, "Password");
    info.platform = StrToWirePlatform(JsonMemberString(AObject, "Platform"));
    // Tests the platform parsed just above, so that line must stay first.
    if (info.platform != TWirePlatform::WtMobile && info.platform != TWirePlatform::WtPad)
        info.key.clear();
    // The member holds seconds since the epoch. When it is absent, the date stays empty instead of
    // showing the epoch's start.
    if (FindJsonMember(AObject, "LatestVersionTime"))
        info.SetLatestVersionTime(QDateTime::fromSecsSinceEpoch(JsonMemberInt(AObject, "LatestVersionTime")).toLocalTime());
    return info;
}
