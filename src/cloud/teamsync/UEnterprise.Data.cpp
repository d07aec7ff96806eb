/*
 * Implements the event list of a project and reads project and revision records from the service's
 * JSON. A setter goes through Change, which stores a differing value and then triggers "Change"
 * for the registered handlers. Event names are lower-cased on every access to the list, so lookups
 * and registrations meet under one key.
 */
#include "cloud/teamsync/UEnterprise.Data.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/USysUtils.h"

void TDispatcher::Trigger(const QString& AEventType)
{
    const auto it = FEventList.find(AEventType.toLower());
    if (it == FEventList.end())
        return;
    // A copy: a handler may register or remove handlers.
    const std::vector<TDispatcherHandler> handlers = it->second;
    // Runs backwards, so handlers registered as A, B, C are called as C, B, A. As the loop works
    // on the copy, a handler removed during the run is still called this time, and one added waits
    // for the next trigger.
    for (auto h = handlers.rbegin(); h != handlers.rend(); ++h)
        if (h->Proc)
            h->Proc(this);
}

void TDispatcher::AddEvent(const QString& AEventType, const TDispatcherHandler& AEvent)
{
    auto& list = FEventList[AEventType.toLower()];
    for (const auto& h : list)
        if (h.Object == AEvent.Object && h.Id == AEvent.Id)
            return;
    list.push_back(AEvent);
}

void TDispatcher::RemoveEvent(const QString& AEventType, const TDispatcherHandler& AEvent)
{
    const auto it = FEventList.find(AEventType.toLower());
    if (it == FEventList.end())
        return;
    for (auto h = it->second.begin(); h != it->second.end(); ++h)
        if (h->Object == AEvent.Object && h->Id == AEvent.Id) {
            // The erase invalidates the loop's iterator, so the method returns right after it.
            it->second.erase(h);
            return;
        }
}

// Stores first and triggers second, so a handler that reads the property sees the new value. An
// equal value triggers nothing. The template can live in this file because the setters below are
// what use it.
template <class T>
void TProjectInfo::Change(T& AField, const T& AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    Trigger(QStringLiteral("Change"));
}

void TProjectInfo::SetKey(const QString& AValue) { Change(FCode, AValue); }
void TProjectInfo::SetIsMine(bool AValue) { Change(FIsMine, AValue); }
void TProjectInfo::SetIsPublished(bool AValue) { Change(FIsPublished, AValue); }
void TProjectInfo::SetPassword(const QString& AValue) { Change(FSharePassword, AValue); }
void TProjectInfo::SetShareURL(const QString& AValue) { Change(FURL, AValue); }

// The setters trigger "Change" here too, but the new object has no handlers yet, so nobody is
// called.
std::unique_ptr<TProjectInfo> TProjectInfo::ParseFromJSON(const nlohmann::ordered_json& AJson)
{
    auto p = std::make_unique<TProjectInfo>();
    p->FID = JsonMemberString(AJson, "ID");
    p->FTitle = JsonMemberString(AJson, "Title");
    p->SetKey(JsonMemberString(AJson, "Key"));
    p->FPlatform = StrToWirePlatform(JsonMemberString(AJson, "Platform"));
    p->SetPassword(JsonMemberString(AJson, "Password"));
    p->SetShareURL(JsonMemberString(AJson, "ShareURL"));
    // A project the service has no time for yet shows none; the rest of the record stands.
    const QString updated = JsonMemberString(AJson, "UpdateTime").trimmed();
    const QDateTime time = QDateTime::fromString(updated, Qt::ISODateWithMs);
    // A time with an offset is converted, so 10:00+02:00 is kept as 08:00 UTC.
    p->FLastUpdatTime = time.isValid() ? time.toUTC() : QDateTime();
    p->SetIsPublished(JsonMemberBool(AJson, "Published"));
    p->SetIsMine(JsonMemberBool(AJson, "IsMine"));
    p->FVersion = JsonMemberString(AJson, "Version");
    p->FPageVersion = JsonMemberString(AJson, "PageVersion");
    // Without the member the team ID keeps its default of 0.
    if (FindJsonMember(AJson, "teamID"))
        p->FTeamID = qint32(JsonMemberInt(AJson, "teamID"));
    return p;
}

// A QObject cannot be copied, so the fields are copied one by one; a field added to the class has
// to be added here too. Writing the private fields directly triggers no "Change".
std::unique_ptr<TProjectInfo> TProjectInfo::Clone() const
{
    auto p = std::make_unique<TProjectInfo>();
    p->FID = FID;
    p->FTitle = FTitle;
    p->FCode = FCode;
    p->FLastUpdatTime = FLastUpdatTime;
    p->FPlatform = FPlatform;
    p->FIsPublished = FIsPublished;
    p->FURL = FURL;
    p->FSharePassword = FSharePassword;
    p->FQRCodeURL = FQRCodeURL;
    p->FVersion = FVersion;
    p->FIsMine = FIsMine;
    p->FPageVersion = FPageVersion;
    p->FLocalPath = FLocalPath;
    p->FTeamID = FTeamID;
    return p;
}

// Leaves Version as it is: GetProjectHistoryVersion numbers the rows once it has the whole list.
void ReadHistoryVersionInfo(const nlohmann::ordered_json& AJson, TProjectHistoryVersionInfo& AInfo)
{
    // One row with a date that does not read shows no date; the other rows stay listed.
    const QDateTime added = QDateTime::fromString(JsonMemberString(AJson, "AddTime").trimmed(), Qt::ISODateWithMs);
    AInfo.SyncTime = added.isValid() ? added.toUTC() : QDateTime();
    AInfo.DownloadURL = JsonMemberString(AJson, "URL");
    AInfo.Owner = JsonMemberString(AJson, "Author");
    AInfo.Comments = JsonMemberString(AJson, "Message");
    AInfo.PreviewURL = JsonMemberString(AJson, "PreviewURL");
}

#include "moc_UEnterprise.Data.cpp"
