/*
 * Turns a built-in table of small component libraries into library files. The table gives kinds,
 * places and property texts; MakeEntry creates those kinds on an in-memory page, paints them and
 * yields their XML with a thumbnail. WritePublicLibrarySeed adds the entries to libraries of a
 * group in a temporary folder and exports each library from there, so the files come from the same
 * Add and ExportLib code as a user's own. A failed step raises ETavrenError and ends the run.
 */
#include "libraries/userlibs/UPublicLibSeed.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Pages/UWireQuickPreviewWorkerLayer.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "libraries/userlibs/UUserLibAssets.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// One component of a library entry: a kind at a place, with texts of its own.
struct TSeedPart {
    // The kind's name as CreateNewCom takes it; a kind that cannot be created ends the whole run.
    const char* Type;
    QPointF At;
    // Property names with their values. The names are read as Latin-1 and the values as UTF-8, so
    // a text with other letters belongs in the value.
    std::vector<std::pair<const char*, const char*>> Values;
};

struct TSeedEntry {
    const char* Name;
    std::vector<TSeedPart> Parts;
};

struct TSeedLibrary {
    const char* File;
    const char* Name;
    const char* Description;
    TWirePlatform Platform;
    // Must hold at least one entry: the library's picture is taken with front(), which has no
    // meaning on an empty list.
    std::vector<TSeedEntry> Entries;
};

const std::vector<TSeedLibrary>& SeedLibraries()
{
    // Built once, on the first call, and shared by both public functions, which is why the names
    // and the files come in the same order.
    static const std::vector<TSeedLibrary> libraries = {
        {"wirefold-form-kit.wfl",
         "Wirefold form kit",
         "Sign-in and search forms, buttons and fields",
         TWirePlatform::WtWeb,
         {{"Sign-in form",
           {{"Label", {0, 0}, {{"Text", "Sign in"}}},
            {"TextInput", {0, 40}, {{"PlaceHolder", "E-mail address"}}},
            {"TextInput", {0, 84}, {{"PlaceHolder", "Password"}}},
            {"Button", {0, 132}, {{"MultilineText", "Sign in"}}}}},
          {"Search field",
           {{"TextInput", {0, 0}, {{"PlaceHolder", "Search"}}}, {"Button", {168, 0}, {{"MultilineText", "Search"}}}}},
          {"Button pair", {{"Button", {0, 0}, {{"MultilineText", "OK"}}}, {"Button", {110, 0}, {{"MultilineText", "Cancel"}}}}}}},
        {"wirefold-phone-kit.wfl",
         "Wirefold phone kit",
         "Switches, sliders and bars for phone pages",
         TWirePlatform::WtMobile,
         {{"Tab bar", {{"Tabs", {0, 0}, {}}}},
          {"Switch", {{"SwitchIOS", {0, 0}, {}}}},
          {"Slider", {{"Slider", {0, 0}, {}}}}}},
    };
    return libraries;
}

// A page of the platform that stores nothing of its own.
class TSeedPage : public TWirePageDocument {
public:
    explicit TSeedPage(TWirePlatform APlatform) : FPlatform(APlatform) {}
    TWireScreenOrientation GetScreenOrientation() const override { return TWireScreenOrientation::WoPortrait; }
    QSize PageSize() const override { return QSize(1200, 800); }
    TWirePlatform GetWirePlatform() const override { return FPlatform; }
    int FontSize() const override { return 0; }
    QString FontFamily() const override { return QString(); }

private:
    TWirePlatform FPlatform;
};

// The entry as "Add to library" stores it: the components' sheet and their picture.
TWireUserLibComAssetEntry MakeEntry(const TSeedEntry& AEntry, TWirePlatform APlatform)
{
    // Declared before the layer and the root, which work on it, so that it is destroyed after
    // them.
    const TSeedPage page(APlatform);
    auto layer = std::make_unique<TQuickPreviewPageLayer>();
    layer->Assign(nullptr, &page);
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, layer.get()));
    root->SetSize(QSizeF(page.PageSize()));
    QList<TWireComponent*> made;
    // One pixel is enough, because the first paint serves for measuring and its picture is thrown
    // away.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    for (const TSeedPart& part : AEntry.Parts) {
        TWireComponent* com = root->CreateNewCom(QString::fromLatin1(part.Type), part.At, QString());
        if (!com)
            throw ETavrenError(QStringLiteral("no component of the kind ") + QString::fromLatin1(part.Type));
        for (const auto& [name, value] : part.Values) {
            // Checked before the value is set, so that a mistyped name in the table stops the run
            // instead of leaving a component without its text.
            if (!com->HasPublishedProperty(QString::fromLatin1(name)))
                throw ETavrenError(QStringLiteral("%1 has no property %2").arg(QString::fromLatin1(part.Type), QString::fromLatin1(name)));
            com->SetComponentPropValue(QString::fromLatin1(name), QString::fromUtf8(value));
        }
        // Text kinds measure (and size themselves) on their first paint.
        QPainter measuring(&scratch);
        PaintItemTree(measuring, com);
        made << com;
    }
    QRectF bounds;
    QString controls;
    // A second loop, since sizes are final only after the first paint. For the button pair, placed
    // at x 0 and x 110, the joined bounds reach from 0 to 110 plus the second button's width.
    for (TWireComponent* com : made) {
        bounds |= QRectF(com->X(), com->Y(), com->Width(), com->Height());
        controls += ComponentXmlText(com);
    }
    // Rounded up so that a partly covered last pixel is kept: a width of 120.3 gives 121.
    QImage picture(int(std::ceil(bounds.width())), int(std::ceil(bounds.height())), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        for (TWireComponent* com : made) {
            painter.save();
            // Moves the top left corner of the bounds to pixel 0,0; parts that start at x 20 would
            // otherwise leave an empty strip.
            painter.translate(com->X() - bounds.left(), com->Y() - bounds.top());
            PaintItemTree(painter, com);
            painter.restore();
        }
    }
    TWireUserLibComAssetEntry entry;
    entry.Name = QString::fromUtf8(AEntry.Name);
    // Both places are filled by one arg() call, so a "%1" inside the controls' own text is left as
    // it is.
    entry.Source = QStringLiteral(R"(<ComponentLib version="5.3" minAllowVersion="5.3" platform="%1">%2</ComponentLib>)")
                       .arg(WireEnumName(APlatform), controls);
    entry.Thumb = ScaleBitmapIntoSize(picture, QSizeF(100, 100));
    return entry;
}

} // namespace

QStringList PublicLibrarySeedNames()
{
    QStringList names;
    for (const TSeedLibrary& library : SeedLibraries())
        names << QString::fromUtf8(library.Name);
    return names;
}

QStringList WritePublicLibrarySeed(const QString& AFolder)
{
    if (!QDir().mkpath(AFolder))
        throw ETavrenError(QStringLiteral("Cannot make the folder ") + AFolder);
    QTemporaryDir work;
    if (!work.isValid())
        throw ETavrenError(QStringLiteral("No temporary folder for the public libraries"));
    TWireUserLibGroup group(QDir(work.path()).filePath(QStringLiteral("group")));
    QStringList files;
    for (const TSeedLibrary& library : SeedLibraries()) {
        // The entries come before the library because CreateLib wants the first one's thumbnail.
        std::vector<TWireUserLibComAssetEntry> entries;
        for (const TSeedEntry& e : library.Entries)
            entries.push_back(MakeEntry(e, library.Platform));
        // The library's picture is its first component's.
        TWireUserLibAsset* lib = group.CreateLib(QString::fromUtf8(library.Name), QString::fromUtf8(library.Description),
                                                 entries.front().Thumb);
        if (!lib)
            throw ETavrenError(QStringLiteral("Cannot make the library ") + QString::fromUtf8(library.Name));
        for (const TWireUserLibComAssetEntry& entry : entries)
            if (!lib->Add(entry))
                throw ETavrenError(QStringLiteral("Cannot add %1 to %2").arg(entry.Name, QString::fromUtf8(library.Name)));
        const QString file = QString::fromLatin1(library.File);
        // Files exported before a failure stay in the folder.
        if (!group.ExportLib(lib->Info.ID, QDir(AFolder).filePath(file)))
            throw ETavrenError(QStringLiteral("Cannot write ") + QDir(AFolder).filePath(file));
        files << file;
    }
    return files;
}
