#pragma once
// Service notices: the record, the list, and their two stored forms (the service's JSON
// and the cache file "notices.xml").
#include <QObject>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace NoticeTypes {
Q_NAMESPACE
enum TNoticeLevel { Level1, Level2, Level3, Level4 };   // Level1 matters most
Q_ENUM_NS(TNoticeLevel)
} // namespace NoticeTypes
using NoticeTypes::TNoticeLevel;
using NoticeTypes::Level1;
using NoticeTypes::Level2;
using NoticeTypes::Level3;
using NoticeTypes::Level4;

struct TCustomNotice {
    QString FID;
    QString FImage;
    QString FTitle;
    QString FContent;
    QString FThumb;
    QString FURL;
    TNoticeLevel FLevel = Level4;
    bool FReaded = false;
    QString FAddTime;   // "MM/dd/yyyy"
    QString FAbstractContent;

    // One notice object of the service.
    static TCustomNotice FromJSON(const nlohmann::ordered_json& AJson);
};

class TCustomNotices {
public:
    std::vector<std::unique_ptr<TCustomNotice>> Items;

    void ClearNotices() { Items.clear(); }
    TCustomNotice* GetNoticeByID(const QString& AID) const;
    bool HasNoticeByID(const QString& AID) const { return GetNoticeByID(AID) != nullptr; }

    // The cache file; writing swallows every error, reading a broken file leaves the list
    // empty and returns false.
    void SaveToFile(const QString& AFileName) const;
    bool LoadFromFile(const QString& AFileName);
};

// 1 gives Level1, 3 Level2, 4 Level3, anything else Level4.
TNoticeLevel NoticeLevelOfService(qint64 AValue);
