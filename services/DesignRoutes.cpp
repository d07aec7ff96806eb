// The design service of the stand-in. Replies are envelopes with the data under
// "payload"; every path but the sign-in needs "Authorization: Bearer <token>". Library
// and section IDs arrive percent-encoded in the path and are decoded segment by segment.
#include "DesignRoutes.h"
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "StandInDisk.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <atomic>
#include <cctype>

namespace design {

namespace {

using Json = nlohmann::ordered_json;
using personalcloud::NewId;

// The family name goes to FilePath when a file is written, to FileUrl when its address is made and
// to ServeKeptFile when it is fetched. All three must use the same value, or a kept file is no
// longer found under the address handed out.
constexpr const char* KFamily = "design";
// The picture folder of a component package (the one project archives use too).
constexpr const char* KPackagePictureFolder = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";
// The tag of a component sheet.
constexpr const char* KSheetTag = "wireupfold_coms_sheet_EF393D76-9776-46DC-8480-5D1348813801";

// These are the kinds a client may add sections and items under, and their order is the key order
// of a library's JSON. "font" is left out on purpose of the check: SeedLibrary creates that
// section itself, LibraryJson appends the kind, and a PUT to add/font is answered with "No such
// path."
const char* const KKinds[] = { "logo", "color", "icon", "image", "fontStyle", "component" };


// Only builds the refusal. The caller has to write the throw itself, as a bare call would let the
// handler run on.
TCloudRefusal Refusal(int code, const std::string& message)
{
    return TCloudRefusal { code, message };
}

bool IsKind(const std::string& kind)
{
    for (const char* k : KKinds)
        if (kind == k)
            return true;
    return false;
}

// Keeps bytes as a new file of the service under a plain name with the extension.
std::string Keep(const StandInServer& server, const std::string& extension, const QByteArray& bytes)
{
    // The name is random, so two files with the same extension do not share a path. No
    // design_files row is written here, so the pictures of the seed library do not count towards
    // the owner's upload limits in Upload.
    const std::string name = "d" + personalcloud::RandomName() + extension;
    standindisk::SaveWholeFile(personalcloud::FilePath(server, name, KFamily), bytes.constData(), bytes.size());
    return name;
}

std::string Url(const StandInServer& server, const std::string& name)
{
    return personalcloud::FileUrl(server, name, KFamily);
}

std::string Now(TAccountService& accounts)
{
    return TAccountService::IsoTimeText(accounts.Now());
}

// The caller of a bearer token, or a refusal.
std::int64_t Caller(TStandInStore& s, const StandInRequest& r)
{
    // The scheme is matched exactly, with its one space. A header of just "Bearer " has the 7
    // characters of the prefix and no token, so the size test refuses it before anything is
    // hashed.
    const std::string header = r.header("Authorization");
    const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        throw Refusal(KCodeNotSignedIn, "Please sign in.");
    // Tokens are stored as hashes, so the one received is hashed before the lookup. A token
    // created at or before the cutoff finds no row, and the client gets the same refusal for an
    // expired token as for an unknown one.
    auto row = s.QueryOne("SELECT user_id FROM design_tokens WHERE token_hash = ? AND created > ?",
                          { TAccountService::TokenHash(header.substr(prefix.size())), TAccountService::SessionCutoff(s) });
    if (!row)
        throw Refusal(KCodeNotSignedIn, "Please sign in.");
    return TStandInStore::Int((*row)[0]);
}

// The path segments after "/design/v1/lib/", each percent-decoded (so that "%2F" inside an
// ID stays part of that ID).
std::vector<std::string> LibSegments(const StandInRequest& r)
{
    // Works on the raw target, cut before the query. The split at "/" has to come before the
    // decoding: "/lib/a%2Fb/add/logo" gives "a/b", "add" and "logo", while decoding first would
    // give four segments.
    std::string target = r.target.substr(0, r.target.find('?'));
    const std::string marker = std::string(KPrefix) + "/lib/";
    const size_t at = target.find(marker);
    std::vector<std::string> out;
    if (at == std::string::npos)
        return out;
    target = target.substr(at + marker.size());
    size_t start = 0;
    // The test is <= so that an empty last segment is kept: "x/" gives "x" and an empty one, and
    // nothing after the marker gives a single empty segment. Lib therefore tests both for no
    // segments and for an empty first one.
    while (start <= target.size()) {
        const size_t slash = target.find('/', start);
        const std::string raw = target.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        out.push_back(QByteArray::fromPercentEncoding(QByteArray::fromStdString(raw)).toStdString());
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}

// Gatekeeper for the paths that name a library. A library of another user and one that does not
// exist get the same answer, so a caller can't learn which IDs are in use. The functions below
// that take a libId don't check the owner again.
void CheckLibrary(TStandInStore& s, std::int64_t caller, const std::string& libId)
{
    if (!s.QueryOne("SELECT 1 FROM design_libs WHERE id = ? AND owner = ?", { libId, caller }))
        throw Refusal(KCodeNotFound, "The library does not exist.");
}

// Sets the time clients see as "updateAt". Lib calls it after a section or an item was added; a
// notify leaves the time as it is.
void Touch(TStandInStore& s, TAccountService& accounts, const std::string& libId)
{
    s.Exec("UPDATE design_libs SET update_at = ? WHERE id = ?", { Now(accounts), libId });
}

// Expects a row with the columns id, name, description and lib_id in that order, as LibraryJson
// selects them. Items come in the order they were added, by rowid, and each body is parsed back
// from the text AddItem stored.
Json SectionJson(TStandInStore& s, const TSqlRow& section)
{
    const std::string id = TStandInStore::Text(section[0]);
    Json items = Json::array();
    for (const auto& row : s.Query("SELECT body FROM design_items WHERE section_id = ? ORDER BY rowid", { id }))
        items.push_back(Json::parse(TStandInStore::Text(row[0])));
    return { { "_id", id }, { "name", TStandInStore::Text(section[1]) }, { "desc", TStandInStore::Text(section[2]) },
             { "libID", TStandInStore::Text(section[3]) }, { "items", items } };
}

// The library must exist, since the row is used without a test; Lib runs CheckLibrary first. Every
// kind gets its key even when it has no sections, so a client finds an empty array there and not a
// gap.
Json LibraryJson(TStandInStore& s, const std::string& libId)
{
    auto lib = s.QueryOne("SELECT id, name, update_at FROM design_libs WHERE id = ?", { libId });
    Json j = { { "_id", TStandInStore::Text((*lib)[0]) }, { "name", TStandInStore::Text((*lib)[1]) },
               { "updateAt", TStandInStore::Text((*lib)[2]) } };
    std::vector<std::string> kinds(std::begin(KKinds), std::end(KKinds));
    kinds.push_back("font");
    for (const std::string& kind : kinds) {
        Json sections = Json::array();
        for (const auto& row : s.Query("SELECT id, name, description, lib_id FROM design_sections WHERE lib_id = ? AND kind = ?"
                                       " ORDER BY rowid", { libId, kind }))
            sections.push_back(SectionJson(s, row));
        j[kind] = sections;
    }
    return j;
}

// Takes the kind as given, without a check: Lib has passed it through IsKind, and SeedLibrary also
// uses it for "font". Names may repeat within a library, because the new ID tells sections apart.
std::string AddSection(TStandInStore& s, const std::string& libId, const std::string& kind, const std::string& name,
                       const std::string& desc)
{
    const std::string id = NewId();
    s.Exec("INSERT INTO design_sections (id, lib_id, kind, name, description) VALUES (?, ?, ?, ?, ?)",
           { id, libId, kind, name, desc });
    return id;
}

// Stores the item with a new "_id" and the library's ID; returns it as stored.
Json AddItem(TStandInStore& s, const std::string& libId, const std::string& sectionId, Json item)
{
    // Both fields are set after the client's own, so an "_id" or "libID" sent in the body is
    // overwritten and can't point to another item or library. The item must be a JSON object, or
    // the access by key throws.
    item["_id"] = NewId();
    item["libID"] = libId;
    // The library's ID is stored beside the section's so that Lib can count a library's items
    // without a join. The replace handler turns bytes that are not valid UTF-8 into a replacement
    // character, where the default would throw.
    s.Exec("INSERT INTO design_items (id, section_id, lib_id, body) VALUES (?, ?, ?, ?)",
           { item["_id"].get<std::string>(), sectionId, libId, item.dump(-1, ' ', false, Json::error_handler_t::replace) });
    return item;
}

// ---- pictures drawn for the seed ----

QByteArray Png(const QImage& image)
{
    // The buffer writes straight into this array, so the encoded picture is complete once save
    // returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage Canvas(int w, int h, QColor fill)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

// The circle covers x 4 to 44 and the rectangle 52 to 92, on a clear ground of 96 by 48.
// SeedLibrary repeats that size in the item's dimensions, so change both together.
QByteArray LogoPng()
{
    QImage image = Canvas(96, 48, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x33, 0x66, 0x99));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 40, 40));
    p.setBrush(QColor(0xFF, 0x7F, 0x50));
    p.drawRect(QRectF(52, 12, 40, 24));
    return Png(image);
}

// A hill with its foot on the lower edge and a sun at the upper right. The size of 160 by 100 is
// given again in SeedLibrary.
QByteArray LandscapePng()
{
    QImage image = Canvas(160, 100, QColor(0xA6, 0xCA, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x8B, 0x57));
    p.drawPolygon(QPolygonF({ QPointF(0, 100), QPointF(60, 40), QPointF(110, 100) }));
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    p.drawEllipse(QRectF(115, 12, 28, 28));
    return Png(image);
}

QByteArray LabelThumbPng()
{
    QImage image = Canvas(120, 32, QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&image);
    p.setPen(QColor(0x64, 0x64, 0x64));
    // An outline drawn with a one pixel pen reaches one pixel past the given width and height, so
    // 119 and 31 put the frame on the last column and row of the 120 by 32 picture.
    p.drawRect(0, 0, 119, 31);
    p.fillRect(QRect(8, 12, 80, 8), QColor(0x33, 0x33, 0x33));
    return Png(image);
}

// The width and height of 24 match the dimensions SeedLibrary stores for the icon, as they do in
// HeartSvg.
std::string StarSvg()
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
           R"(<polygon points="12,2 15,9 22,9 16.5,13.5 18.5,21 12,16.5 5.5,21 7.5,13.5 2,9 9,9" fill="#336699"/></svg>)";
}

std::string HeartSvg()
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
           R"(<path d="M12 21 L4 13 A5 5 0 0 1 12 6 A5 5 0 0 1 20 13 Z" fill="#FF7F50"/></svg>)";
}

// A GIF of four colours: a square that is blue in its upper half and coral below. Its
// pixel codes are written with a clear code before each pair, so the code table never
// grows past the first code width.
QByteArray SquareGif(int side)
{
    QByteArray g("GIF89a");
    // GIF numbers are two bytes with the low one first: 96 is written as 0x60, 0x00.
    const auto word = [&g](int v) {
        g.append(char(v & 0xFF));
        g.append(char((v >> 8) & 0xFF));
    };
    word(side);
    word(side);
    g.append(char(0x81));   // global table of 4 colours
    g.append(char(0));
    g.append(char(0));
    // Four entries of red, green and blue: 0 is white, 1 blue, 2 coral and 3 black. The pixels use
    // only 1 and 2, but the table must be written in the full length its flag byte announces.
    const unsigned char palette[] = { 0xFF, 0xFF, 0xFF, 0x33, 0x66, 0x99, 0xFF, 0x7F, 0x50, 0x00, 0x00, 0x00 };
    g.append(reinterpret_cast<const char*>(palette), sizeof(palette));
    g.append(',');
    word(0);
    word(0);
    word(side);
    word(side);
    g.append(char(0));
    g.append(char(2));   // minimum code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs 3-bit codes from the low bit up. The first three codes, 4, 1 and 1, give 4 + 8 + 64 =
    // 76, so the byte 0x4C is written once 9 bits are there, and one bit stays for the next byte.
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    // Both follow from the minimum code size of 2: the colours take the codes 0 to 3, clear is 4
    // and end is 5. Codes then start at 3 bits, the width put uses throughout.
    const int clear = 4, end = 5;
    int n = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // After a clear, a decoder adds its first table entry, 6, at the second pixel.
            // Clearing again at that point keeps the table below 8 entries; a longer run would
            // widen the codes to 4 bits, which put does not write.
            if (n++ % 2 == 0)
                put(clear);
            put(y < side / 2 ? 1 : 2);
        }
    put(end);
    // Writes the last partial byte, filled up with zero bits. For a side of 96 there are 4608
    // clears, 9216 pixels and one end code, so 41475 bits: 5184 whole bytes and 3 bits over.
    if (count > 0)
        data.append(char(bits & 0xFF));
    // Image data goes out in blocks of at most 255 bytes, each behind a byte with its length. The
    // 5185 bytes of a 96 pixel square make 20 full blocks and one of 85; the zero length after the
    // loop ends the data.
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        g.append(char(block.size()));
        g.append(block);
    }
    g.append(char(0));
    g.append(';');
    return g;
}

// A component package: a sheet of one label and one image, the image's picture inside.
QByteArray LabelPackage(const QByteArray& picture)
{
    // The sheet's URL element and the entry in the picture folder must carry the same name, as
    // that is the only link between the image control and its picture.
    const std::string pictureName = NewId() + ".png";
    const std::string sheet = std::string("<") + KSheetTag + " version=\"5.3\" minAllowVersion=\"5.3\" platform=\"WtWeb\">\r\n"
        "<control controlID=\"" + NewId() + "\" controlTypeID=\"Label\" x=\"0\" y=\"0\" w=\"120\" h=\"32\" zOrder=\"0\">"
        "<caption>Starter+label</caption></control>\r\n"
        "<control controlID=\"" + NewId() + "\" controlTypeID=\"Image\" x=\"0\" y=\"40\" w=\"120\" h=\"32\" zOrder=\"1\">"
        "<URL>" + pictureName + "</URL></control>\r\n"
        "</" + KSheetTag + ">";
    QByteArray zip = ReplaceZipEntry(EmptyZipArchive(), QStringLiteral("index.xml"), QByteArray::fromStdString(sheet));
    return ReplaceZipEntry(zip, QString::fromLatin1(KPackagePictureFolder) + u'/' + QString::fromStdString(pictureName), picture);
}

Json PictureItem(const StandInServer& server, const std::string& name, const std::string& fileName, const std::string& ext,
                 const QByteArray& bytes, int w, int h)
{
    const std::string url = Url(server, Keep(server, ext, bytes));
    // One file serves as both picture and thumbnail. Nested braces of pairs that begin with a
    // string become JSON objects here, so "dimensions" is an object with a width and a height, not
    // an array.
    return { { "name", name }, { "desc", "" }, { "fileName", fileName }, { "extension", ext }, { "URL", url },
             { "thumbURL", url }, { "dimensions", { { "width", w }, { "height", h } } } };
}

// The library of a first sign-in: every kind, with a text style whose family and colour
// are references into the library's stores.
void SeedLibrary(TStandInStore& s, TAccountService& accounts, const StandInServer& server, std::int64_t owner)
{
    const std::string libId = NewId();
    s.Exec("INSERT INTO design_libs (id, owner, name, update_at) VALUES (?, ?, ?, ?)",
           { libId, owner, KSeedLibraryName, Now(accounts) });
    // Fonts and colours are added before the text styles because the "Heading" style needs the IDs
    // AddItem gives them. The "Body" style holds a plain family and colour instead, so the seed
    // shows both forms.
    const std::string fonts = AddSection(s, libId, "font", "Fonts", "");
    const std::string fontRef = AddItem(s, libId, fonts, { { "name", "Sans" }, { "family", "DejaVu Sans" } })["_id"];

    const std::string colors = AddSection(s, libId, "color", "Brand", "The brand's colours");
    const std::string ocean = AddItem(s, libId, colors, { { "name", "Ocean" }, { "desc", "Primary" }, { "value", "#336699" } })["_id"];
    AddItem(s, libId, colors, { { "name", "Coral" }, { "value", "rgba(255,127,80,1)" } });
    AddItem(s, libId, colors, { { "name", "Shade" }, { "value", "rgba(0,0,0,0.5)" } });

    const std::string styles = AddSection(s, libId, "fontStyle", "Text", "");
    AddItem(s, libId, styles, { { "name", "Heading" }, { "fontFamily", fontRef }, { "textColor", ocean },
                                { "backgroundColor", "#00FFFFFF" }, { "fontSize", 24 }, { "lineHeight", 8 },
                                { "sampleText", "Heading" }, { "alignment", "left" }, { "fontVariant", "n7" } });
    AddItem(s, libId, styles, { { "name", "Body" }, { "fontFamily", "DejaVu Sans" }, { "textColor", "#333333" },
                                { "backgroundColor", "#00FFFFFF" }, { "fontSize", 14 }, { "lineHeight", 6 },
                                { "sampleText", "Body text" }, { "alignment", "center" }, { "fontVariant", "i4" } });

    const std::string logos = AddSection(s, libId, "logo", "Logos", "");
    AddItem(s, libId, logos, PictureItem(server, "Mark", "mark.png", ".png", LogoPng(), 96, 48));

    const std::string icons = AddSection(s, libId, "icon", "Icons", "");
    AddItem(s, libId, icons, PictureItem(server, "Star", "star.svg", ".svg", QByteArray::fromStdString(StarSvg()), 24, 24));
    AddItem(s, libId, icons, PictureItem(server, "Heart", "heart.svg", ".svg", QByteArray::fromStdString(HeartSvg()), 24, 24));

    const std::string images = AddSection(s, libId, "image", "Pictures", "");
    AddItem(s, libId, images, PictureItem(server, "Landscape", "landscape.png", ".png", LandscapePng(), 160, 100));
    AddItem(s, libId, images, PictureItem(server, "Square", "square.gif", ".gif", SquareGif(96), 96, 96));

    const std::string components = AddSection(s, libId, "component", "Parts", "");
    const QByteArray thumb = LabelThumbPng();
    const std::string thumbUrl = Url(server, Keep(server, ".png", thumb));
    const std::string packageUrl = Url(server, Keep(server, ".zip", LabelPackage(thumb)));
    // The height of 72 is that of the sheet in LabelPackage: the image starts at 40 and is 32
    // high. The thumbnail shows the label alone and is 120 by 32. "URL" and "thumbURL" lead to
    // that picture, "fileURL" to the package.
    AddItem(s, libId, components, { { "name", "Label" }, { "desc", "" }, { "fileName", "Label.png" }, { "source", "wirefold" },
                                    { "extension", ".zip" }, { "URL", thumbUrl }, { "thumbURL", thumbUrl },
                                    { "fileURL", packageUrl }, { "dimensions", { { "width", 120 }, { "height", 72 } } } });
}

void CreateTables(TStandInStore& s)
{
    s.Transaction([&] {
        s.Exec("CREATE TABLE IF NOT EXISTS design_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
               " created INTEGER NOT NULL, session TEXT)");
        // The statement above leaves an existing table as it is, so a database from before the
        // session column gets it here. The sign-in insert names that column and would fail without
        // it.
        TAccountService::AddTakingSessionColumn(s, "design_tokens");
        s.Exec("CREATE TABLE IF NOT EXISTS design_libs (id TEXT PRIMARY KEY, owner INTEGER NOT NULL, name TEXT NOT NULL,"
               " update_at TEXT NOT NULL, notified INTEGER NOT NULL DEFAULT 0)");
        s.Exec("CREATE TABLE IF NOT EXISTS design_sections (id TEXT PRIMARY KEY, lib_id TEXT NOT NULL, kind TEXT NOT NULL,"
               " name TEXT NOT NULL, description TEXT NOT NULL)");
        s.Exec("CREATE TABLE IF NOT EXISTS design_items (id TEXT PRIMARY KEY, section_id TEXT NOT NULL, lib_id TEXT NOT NULL,"
               " body TEXT NOT NULL)");
        s.Exec("CREATE TABLE IF NOT EXISTS design_files (name TEXT PRIMARY KEY, owner INTEGER NOT NULL, size INTEGER NOT NULL)");
    });
}

Json BodyObject(const StandInRequest& r)
{
    // With exceptions turned off, broken JSON gives a discarded value, which is no object either.
    // An empty body, bad syntax and a valid array or number thus all end in the same refusal.
    const Json body = Json::parse(r.body, nullptr, false);
    if (!body.is_object())
        throw Refusal(KCodeRefused, "The body is no JSON object.");
    return body;
}

StandInReply Lib(const StandInRequest& r, TStandInStore& s, TAccountService& accounts, const StandInServer& server)
{
    const std::vector<std::string> seg = LibSegments(r);
    return personalcloud::Guarded(s, [&]() -> StandInReply {
        const std::int64_t caller = Caller(s, r);
        // Has to come before the first segment is read as a library ID, or "libList" would be
        // looked up as a library and refused.
        if (r.method == "GET" && seg.size() == 1 && seg[0] == "libList") {
            Json list = Json::array();
            for (const auto& row : s.Query("SELECT id, name, update_at FROM design_libs WHERE owner = ? ORDER BY rowid", { caller }))
                list.push_back({ { "_id", TStandInStore::Text(row[0]) }, { "name", TStandInStore::Text(row[1]) },
                                 { "updateAt", TStandInStore::Text(row[2]) } });
            return StandInServer::envelope(list);
        }
        if (seg.empty() || seg[0].empty())
            throw Refusal(KCodeNotFound, "No such path.");
        const std::string& libId = seg[0];
        // Every path from here on concerns one library, so ownership is settled once, before
        // anything is read or changed.
        CheckLibrary(s, caller, libId);
        if (r.method == "GET" && seg.size() == 1)
            return StandInServer::envelope(LibraryJson(s, libId));
        if (r.method == "POST" && seg.size() == 2 && seg[1] == "notify") {
            s.Exec("UPDATE design_libs SET notified = notified + 1 WHERE id = ?", { libId });
            return StandInServer::envelope(Json::object());
        }
        // Three segments add a section and four add an item: PUT L/add/color with a name makes a
        // section, and PUT L/add/color/S puts the body into section S as an item.
        if (r.method == "PUT" && (seg.size() == 3 || seg.size() == 4) && seg[1] == "add" && IsKind(seg[2])) {
            const Json body = BodyObject(r);
            const std::string& kind = seg[2];
            if (seg.size() == 3) {
                const std::string name = body.contains("name") && body["name"].is_string() ? body["name"].get<std::string>() : "";
                if (name.empty())
                    throw Refusal(KCodeRefused, "A section needs a name.");
                // Sections and items are counted apart, but each against maxDesignItems. A library
                // that already holds that many sections gets no more, though it may still take
                // items. COUNT always gives a row, so the result is used without a test.
                if (TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM design_sections WHERE lib_id = ?", { libId }))[0])
                    >= server.quotas().maxDesignItems)
                    throw Refusal(KCodeRefused, "The library holds as many sections as a library may.");
                const std::string desc = body.contains("desc") && body["desc"].is_string() ? body["desc"].get<std::string>() : "";
                const std::string id = AddSection(s, libId, kind, name, desc);
                Touch(s, accounts, libId);
                return StandInServer::envelope(
                    { { "_id", id }, { "name", name }, { "desc", desc }, { "libID", libId }, { "items", Json::array() } });
            }
            // The section must match in library and kind as well as ID, so an item can't land in
            // another library's section, nor a colour in a section of logos.
            if (!s.QueryOne("SELECT 1 FROM design_sections WHERE id = ? AND lib_id = ? AND kind = ?", { seg[3], libId, kind }))
                throw Refusal(KCodeNotFound, "The section does not exist.");
            if (TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM design_items WHERE lib_id = ?", { libId }))[0])
                >= server.quotas().maxDesignItems)
                throw Refusal(KCodeRefused, "The library holds as many items as a library may.");
            Json item = AddItem(s, libId, seg[3], body);
            Touch(s, accounts, libId);
            return StandInServer::envelope(item);
        }
        throw Refusal(KCodeNotFound, "No such path.");
    });
}

// Returns the first file sent in the field "file", or null. The pointer leads into the request, so
// it is good only as long as the request is.
const StandInFile* UploadedFile(const StandInRequest& r)
{
    for (const StandInFile& f : r.files)
        if (f.field == "file")
            return &f;
    return nullptr;
}

std::string PlainExtension(const std::string& fileName, const std::string& fallback)
{
    const size_t dot = fileName.rfind('.');
    // The ending may have 6 characters with its dot: "a.jpeg" gives ".jpeg", while "a.package" has
    // 8 and gets the fallback. Only letters and digits pass below, so a client's file name can't
    // bring a path separator into the stored name. A lone dot at the end gets the fallback too.
    if (dot == std::string::npos || fileName.size() - dot > 6)
        return fallback;
    std::string ext = fileName.substr(dot);
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i])))
            return fallback;
    return ext.size() > 1 ? ext : fallback;
}

StandInReply Upload(const StandInRequest& r, TStandInStore& s, StandInServer& server, bool package)
{
    return personalcloud::Guarded(s, [&]() -> StandInReply {
        const std::int64_t caller = Caller(s, r);
        const StandInFile* file = UploadedFile(r);
        if (!file || file->empty())
            throw Refusal(KCodeRefused, "No file received.");
        const QByteArray bytes = file->bytes();
        // These four bytes begin a zip whose first record is an entry. An archive with no entries
        // starts differently and is refused here.
        if (package && !bytes.startsWith("PK\x03\x04"))
            throw Refusal(KCodeRefused, "A component package is a zip archive.");
        // Kept as it came and handed to others: what it names and holds is checked first.
        if (package)
            standinbounds::CheckArchive(bytes, "component package", standinbounds::KMaxLibraryInflatedBytes);
        // SUM over no rows is null, so COALESCE makes the first upload start from 0. An upload
        // that fills the byte limit exactly is still taken, while the file count is refused as
        // soon as it has reached its limit.
        const TSqlRow kept = *s.QueryOne("SELECT COUNT(*), COALESCE(SUM(size), 0) FROM design_files WHERE owner = ?", { caller });
        if (TStandInStore::Int(kept[0]) >= server.quotas().maxDesignFiles)
            throw Refusal(KCodeRefused, "You have uploaded as many files as an account may keep ("
                                            + std::to_string(server.quotas().maxDesignFiles) + ").");
        if (TStandInStore::Int(kept[1]) + bytes.size() > server.quotas().maxDesignBytes)
            throw Refusal(KCodeRefused, "Your uploads take as much room as an account may keep ("
                                            + std::to_string(server.quotas().maxDesignBytes >> 20) + " MiB).");
        const std::string name = "d" + personalcloud::RandomName() + (package ? ".zip" : PlainExtension(file->filename, ".png"));
        file->keepAs(personalcloud::FilePath(server, name, KFamily));
        // This row is what the two limits above count on the next upload, so a file kept without
        // one would take room unnoticed.
        s.Exec("INSERT INTO design_files (name, owner, size) VALUES (?, ?, ?)", { name, caller, std::int64_t(bytes.size()) });
        const std::string url = Url(server, name);
        // The key is spelled "URL" for a package and "url" for a picture; clients tell the two
        // apart by case, so keep both as they are.
        if (package)
            return StandInServer::envelope({ { "URL", url } });
        return StandInServer::envelope({ { "url", url }, { "thumbURL", url }, { "size", std::int64_t(bytes.size()) } });
    });
}

// Goes by the ending of the stored name, which Keep or Upload chose, and not by the bytes. Endings
// not listed get the general binary type.
std::string ContentType(const std::string& name)
{
    const std::string ext = PlainExtension(name, "");
    if (ext == ".png")
        return "image/png";
    if (ext == ".svg")
        return "image/svg+xml";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".zip")
        return "application/zip";
    return "application/octet-stream";
}

} // namespace

void Register(StandInServer& server, TAccountService& accounts)
{
    // The handlers hold these pointers for as long as the routes exist, so the account service
    // must outlive the server's use of them. The tables are made before any route is added, so no
    // request can meet a missing one.
    TStandInStore* db = &accounts.Store();
    TAccountService* service = &accounts;
    CreateTables(*db);
    const std::string prefix = KPrefix;

    server.addRoute("POST", prefix + "/user/signin", { [db, service](const StandInRequest& r, StandInServer& sv) -> StandInReply {
        // The account's own password, under the account service's limit on failed attempts.
        int refusal = 0;
        const std::int64_t user = service->CheckPassword(personalcloud::Param(r, "email"), r.fieldValue("password"), refusal);
        if (!user)
            return StandInServer::envelope(nullptr, refusal ? refusal : KCodeRefused,
                                           refusal == TAccountService::KCodeLocked ? "Too many failed sign-ins."
                                                                                    : "Incorrect account or password.");
        return personalcloud::Guarded(*db, [&]() -> StandInReply {
            // The plain token leaves only in this reply; the store gets its hash, so a lost token
            // can't be read back and the client has to sign in again.
            const std::string token = NewId() + NewId();
            // Tied to the editor's session when it names one (by its hash): it ends with it.
            db->Exec("INSERT INTO design_tokens (token_hash, user_id, created, session) VALUES (?, ?, ?, ?)",
                     { TAccountService::TokenHash(token), user, service->Now(),
                       TAccountService::TakingSession(*db, personalcloud::Param(r, "session"), user) });
            // Seeds only for a user who owns no library, so later sign-ins add nothing.
            if (TStandInStore::Int((*db->QueryOne("SELECT COUNT(*) FROM design_libs WHERE owner = ?", { user }))[0]) == 0)
                SeedLibrary(*db, *service, sv, user);
            return StandInServer::envelope({ { "token", token } });
        });
    } });
    // The three methods share one handler; Lib tells them apart by r.method and refuses pairs of
    // method and path it does not know.
    for (const char* method : { "GET", "PUT", "POST" })
        server.addRoute(method, prefix + "/lib/*", { [db, service](const StandInRequest& r, StandInServer& sv) {
            return Lib(r, *db, *service, sv);
        } });
    server.addRoute("POST", prefix + "/uploadFiles", { [db](const StandInRequest& r, StandInServer& sv) {
        return Upload(r, *db, sv, false);
    }, false, false, KTransferBodyLimit });
    server.addRoute("POST", prefix + "/uploadComponentFiles", { [db](const StandInRequest& r, StandInServer& sv) {
        return Upload(r, *db, sv, true);
    }, false, false, KTransferBodyLimit });
    server.addRoute("GET", "/files/design", { [](const StandInRequest& r, StandInServer& sv) {
        return personalcloud::ServeKeptFile(r, sv, KFamily, ContentType(r.queryValue("name")));
    } });
    // The service's web home and help pages: placeholders.
    server.addRoute("GET", "/design/home", { [](const StandInRequest&, StandInServer&) {
        return StandInServer::plainText("Design system");
    } });
}

} // namespace design

void AddDesignRoutes(StandInServer& server, TAccountService& accounts)
{
    design::Register(server, accounts);
}
