// The photo search the image import dialog calls: "GET /services/rest" answers a JSONP
// reply of the photos whose words contain the text, and each photo's picture is served
// under "/<server>/<id>_<secret>.jpg". The pictures are our own, drawn at start.
#include "StandInServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace standin_photos {

// The id and secret form the picture's path, and words serves both as the text searched and as the
// title returned. Keep words in lower case: Search lowers only the query, so a capital here would
// never match.
struct Photo {
    const char* id;
    const char* secret;
    const char* words;
    QRgb colour;
};

const Photo KPhotos[] = {
    {"7001", "a1f3", "red square", 0xFFD03030},
    {"7002", "b2e4", "green circle", 0xFF30A040},
    {"7003", "c3d5", "blue sky", 0xFF3070D0},
    {"7004", "d4c6", "orange sunset sky", 0xFFF08020},
    {"7005", "e5b7", "grey stone", 0xFF808080},
    {"7006", "f6a8", "yellow flower", 0xFFE0C020},
    {"7007", "a7f9", "purple night sky", 0xFF7030A0},
    {"7008", "b8ea", "teal sea", 0xFF209090},
};
const char* const KServer = "photos";

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A 160 x 120 picture of the photo's colour with a lighter band, as JPEG (PNG when no
// JPEG writer is there).
StandInReply Picture(const Photo& photo)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(photo.colour));
    {
        // The inner scope ends the painter before the image is saved. The band covers the lowest
        // 40 of the 120 rows.
        QPainter p(&image);
        p.fillRect(QRect(0, 80, 160, 40), QColor::fromRgb(photo.colour).lighter(150));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    StandInReply reply;
    reply.contentType = "image/jpeg";
    if (!image.save(&buffer, "JPG")) {
        // A failed JPEG attempt may have left bytes behind, so the buffer is emptied and rewound
        // before the PNG is written.
        bytes.clear();
        buffer.seek(0);
        image.save(&buffer, "PNG");
        reply.contentType = "image/png";
    }
    reply.body.assign(bytes.constData(), size_t(bytes.size()));
    return reply;
}

StandInReply Search(const StandInRequest& r)
{
    StandInReply reply;
    reply.contentType = "text/javascript; charset=utf-8";
    nlohmann::ordered_json body;
    if (r.queryValue("method") != "flickr.photos.search" || r.queryValue("api_key").empty()) {
        body["stat"] = "fail";
        body["code"] = 100;
        body["message"] = "Invalid API Key";
        reply.body = "jsonFlickrApi(" + body.dump() + ")";
        return reply;
    }
    const std::string text = Lower(r.queryValue("text"));
    int page = 1, perPage = 6;
    // std::stoi throws on missing or non-numeric text, which leaves the defaults standing. As page
    // is read first, a bad page also keeps perPage at 6, whatever per_page says.
    try {
        page = std::max(1, std::stoi(r.queryValue("page")));
        perPage = std::clamp(std::stoi(r.queryValue("per_page")), 1, 100);
    } catch (...) {
    }
    std::vector<const Photo*> found;
    // Matches are substrings in table order, and an empty text finds nothing: "sky" finds 7003,
    // 7004 and 7007.
    for (const Photo& p : KPhotos)
        if (!text.empty() && std::string(p.words).find(text) != std::string::npos)
            found.push_back(&p);
    auto photos = nlohmann::ordered_json::array();
    // With those three matches, page 2 and perPage 2, i starts at 2 and only 7007 is returned. A
    // page past the end gives an empty array, while total still counts every match.
    for (size_t i = size_t(page - 1) * size_t(perPage); i < found.size() && photos.size() < size_t(perPage); ++i) {
        nlohmann::ordered_json o;
        o["id"] = found[i]->id;
        o["secret"] = found[i]->secret;
        o["server"] = KServer;
        o["farm"] = 1;
        o["title"] = found[i]->words;
        photos.push_back(o);
    }
    body["photos"]["page"] = page;
    body["photos"]["perpage"] = perPage;
    body["photos"]["total"] = found.size();
    body["photos"]["photo"] = photos;
    body["stat"] = "ok";
    reply.body = "jsonFlickrApi(" + body.dump() + ")";
    return reply;
}

} // namespace standin_photos

void AddPhotoSearchRoutes(StandInServer& server)
{
    server.addRoute("GET", "/services/rest", { [](const StandInRequest& r, StandInServer&) { return standin_photos::Search(r); } });
    for (const standin_photos::Photo& photo : standin_photos::KPhotos) {
        // This path must agree with the server, id and secret that Search returns, for example
        // "/photos/7001_a1f3.jpg".
        const std::string path = std::string("/") + standin_photos::KServer + "/" + photo.id + "_" + photo.secret + ".jpg";
        // Capturing by reference is sound because KPhotos has static lifetime. The picture is
        // drawn anew for each request.
        server.addRoute("GET", path, { [&photo](const StandInRequest&, StandInServer&) { return standin_photos::Picture(photo); } });
    }
}
