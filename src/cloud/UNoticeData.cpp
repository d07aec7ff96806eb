/*
 * Reads notices from the service's JSON and saves and reloads the list as XML. SaveToFile and
 * LoadFromFile mirror each other element by element, so a name, an encoding or the form of a value
 * must change in both. Service level numbers are translated once, in FromJSON; the file holds the
 * names of the enum's values instead.
 */
#include "cloud/UNoticeData.h"

#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HandledException.h"

#include <QFile>
#include <QMetaEnum>
#include <QSaveFile>
#include <pugixml.hpp>
#include <sstream>
#include <nlohmann/json.hpp>

TNoticeLevel NoticeLevelOfService(qint64 AValue)
{
    // The numbers do not run in step with the names: 3 gives Level2, and a value without a case,
    // such as 2, gives Level4.
    switch (AValue) {
    case 1: return Level1;
    case 3: return Level2;
    case 4: return Level3;
    default: return Level4;
    }
}

TCustomNotice TCustomNotice::FromJSON(const nlohmann::ordered_json& AJson)
{
    TCustomNotice n;
    n.FTitle = JsonMemberString(AJson, "title");
    n.FContent = JsonMemberString(AJson, "content");
    n.FImage = JsonMemberString(AJson, "image");
    n.FURL = JsonMemberString(AJson, "URL");
    // The fallback 5 has no case in NoticeLevelOfService, so a notice without a level becomes
    // Level4.
    n.FLevel = NoticeLevelOfService(JsonMemberInt(AJson, "level", 5));
    n.FReaded = JsonMemberBool(AJson, "readed");
    n.FID = JsonMemberString(AJson, "ID");
    n.FThumb = JsonMemberString(AJson, "thumb_image");
    const QDateTime added = ISO8601TextToDate(JsonMemberString(AJson, "addTime"));
    // Kept as display text, month first; a time that cannot be read leaves it empty.
    n.FAddTime = added.isValid() ? added.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    n.FAbstractContent = JsonMemberString(AJson, "abstract");
    return n;
}

TCustomNotice* TCustomNotices::GetNoticeByID(const QString& AID) const
{
    // The first match wins if an ID occurs twice. The list keeps ownership, so the pointer is
    // valid only while the notice stays in Items.
    for (const auto& n : Items)
        if (n->FID == AID)
            return n.get();
    return nullptr;
}

void TCustomNotices::SaveToFile(const QString& AFileName) const
{
    try {
        pugi::xml_document doc;
        auto decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        pugi::xml_node root = doc.append_child("notices");
        const QMetaEnum levels = QMetaEnum::fromType<TNoticeLevel>();
        for (const auto& n : Items) {
            pugi::xml_node item = root.append_child("notice");
            auto put = [&item](const char* AName, const QString& AText) {
                // pugixml copies the text, so the temporary UTF-8 buffer may go at the end of the
                // statement.
                item.append_child(AName).text().set(AText.toUtf8().constData());
            };
            put("ID", n->FID);
            put("thumb", n->FThumb);
            put("addTime", n->FAddTime);
            // Only title and content are URL-encoded, and the loader decodes just these two.
            put("title", UrlEncodeSafe(n->FTitle));
            put("image", n->FImage);
            put("content", UrlEncodeSafe(n->FContent));
            put("url", n->FURL);
            // Stored by name, so renaming an enum value makes files already written load that
            // level as Level1.
            put("level", QString::fromLatin1(levels.valueToKey(n->FLevel)));
            put("readed", n->FReaded ? QStringLiteral("True") : QStringLiteral("False"));
            put("abstract", n->FAbstractContent);
        }
        std::ostringstream out;
        doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
        // The old file is replaced only by commit, so a failed write keeps it.
        QSaveFile file(AFileName);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const std::string text = out.str();
        file.write(text.data(), qint64(text.size()));
        file.commit();
    } catch (...) {
        LogHandledException(QStringLiteral("TCustomNotices.SaveToFile"));
    }
}

bool TCustomNotices::LoadFromFile(const QString& AFileName)
{
    // Cleared before the file is opened, so a false result leaves an empty list and not the
    // previous notices.
    ClearNotices();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    if (!ParseBoundedXml(doc, bytes, pugi::parse_default))
        return false;
    const QMetaEnum levels = QMetaEnum::fromType<TNoticeLevel>();
    // A document without a "notices" root yields no items and still counts as loaded, since
    // pugixml returns empty nodes for missing ones.
    for (const pugi::xml_node item : doc.child("notices").children("notice")) {
        auto text = [&item](const char* AName) { return QString::fromUtf8(item.child(AName).text().get()); };
        auto n = std::make_unique<TCustomNotice>();
        n->FID = text("ID");
        n->FThumb = text("thumb");
        n->FAddTime = text("addTime");
        n->FTitle = UrlDecodeSafe(text("title"));
        n->FImage = text("image");
        n->FContent = UrlDecodeSafe(text("content"));
        n->FURL = text("url");
        // A missing level and an unknown one differ: no element gives Level4, an unrecognised name
        // gives Level1.
        if (!item.child("level")) {
            n->FLevel = Level4;
        } else {
            bool ok = false;
            const int value = levels.keyToValue(text("level").toLatin1().constData(), &ok);
            n->FLevel = ok ? TNoticeLevel(value) : Level1;
        }
        // Any text but "true", in whatever letter case, means unread, and so does a missing
        // element.
        n->FReaded = text("readed").compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        n->FAbstractContent = text("abstract");
        Items.push_back(std::move(n));
    }
    return true;
}
