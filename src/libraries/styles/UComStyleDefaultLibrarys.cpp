/*
 * Builds the archive of built-in style libraries from a table of presets. For each preset style it
 * makes a real component on a throwaway page, sets the listed properties, captures the result as a
 * style entry and writes its style file and thumbnail into a temporary folder. The libraries and
 * their index are saved there too, and the finished tree is then packed into a zip held in memory.
 * A problem at any checked step raises ETavrenError, so no partial archive is returned.
 */
#include "libraries/styles/UComStyleDefaultLibrarys.h"

#include "PCommon/Pages/UWireQuickPreviewWorkerLayer.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireRootGroup.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "libraries/styles/UComStyleLibraryUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

// One property to set on the component before capture; the name must be one the component
// publishes, or the build stops.
struct TPresetValue {
    const char* Property;
    QVariant Value;
};

// TypeID picks the kind of component to create, and Values are applied in the order listed. ID
// also has to pass IsPlainStyleID, since SaveToFile refuses other identifiers.
struct TPresetStyle {
    const char* ID;
    const char* Name;
    const char* TypeID;
    std::initializer_list<TPresetValue> Values;
};

// ID serves three times: as the library's identifier, as its folder below the temporary root and
// as its folder in the archive.
struct TPresetLibrary {
    const char* ID;
    const char* Name;
    const char* Description;
    std::initializer_list<TPresetStyle> Styles;
};

// Colours are held as unsigned 32-bit values with alpha in the top byte: 0xFF3D5A80 is opaque,
// with red 3D, green 5A and blue 80.
QVariant Colour(quint32 AArgb) { return QVariant::fromValue<quint32>(AArgb); }

// A page that stores nothing of its own: the components are made only to be captured.
class TSeedPage : public TWirePageDocument {
public:
    TWireScreenOrientation GetScreenOrientation() const override { return TWireScreenOrientation::WoPortrait; }
    QSize PageSize() const override { return QSize(1200, 800); }
    TWirePlatform GetWirePlatform() const override { return TWirePlatform::WtWeb; }
    int FontSize() const override { return 0; }
    QString FontFamily() const override { return QString(); }
};

// Our palette: a slate blue, a teal, a warm amber and a soft red on light greys.
const TPresetLibrary* Presets(int& OCount)
{
    // Static, so the table is built on the first call and the returned pointer stays valid after
    // the function ends.
    static const TPresetLibrary libraries[] = {
        {"wf-default-basic", "Default style library", "Buttons, labels, shapes and inputs in the Wirefold palette.",
         {
             {"wf-button-primary", "Primary button", "Button",
              {{"Color", Colour(0xFF3D5A80)}, {"BorderColor", Colour(0xFF2B4162)}, {"TextColor", Colour(0xFFFFFFFF)},
               {"Radius", 6.0}}},
             {"wf-button-secondary", "Secondary button", "Button",
              {{"Color", Colour(0xFFFFFFFF)}, {"BorderColor", Colour(0xFF3D5A80)}, {"TextColor", Colour(0xFF3D5A80)},
               {"Radius", 6.0}}},
             {"wf-button-danger", "Danger button", "Button",
              {{"Color", Colour(0xFFD1495B)}, {"BorderColor", Colour(0xFFA83A49)}, {"TextColor", Colour(0xFFFFFFFF)},
               {"Radius", 4.0}}},
             {"wf-label-heading", "Heading", "Label", {{"TextColor", Colour(0xFF1F2933)}, {"UseDefaultTextSize", false}, {"TextSize", 24}}},
             {"wf-label-muted", "Muted text", "Label", {{"TextColor", Colour(0xFF7B8794)}, {"UseDefaultTextSize", false}, {"TextSize", 12}}},
             {"wf-shape-card", "Card", "Shape",
              {{"Color", Colour(0xFFF5F7FA)}, {"BorderColor", Colour(0xFFCBD2D9)}, {"Radius", 8.0}}},
             {"wf-input-outlined", "Outlined input", "TextInput",
              {{"BorderColor", Colour(0xFF3D5A80)}, {"TextColor", Colour(0xFF1F2933)}}},
         }},
        {"wf-default-accent", "Accent styles", "Teal and amber variants for highlights and notices.",
         {
             {"wf-button-teal", "Teal button", "Button",
              {{"Color", Colour(0xFF2A9D8F)}, {"BorderColor", Colour(0xFF21867A)}, {"TextColor", Colour(0xFFFFFFFF)},
               {"Radius", 16.0}}},
             {"wf-button-amber", "Amber button", "Button",
              {{"Color", Colour(0xFFE9C46A)}, {"BorderColor", Colour(0xFFC9A13E)}, {"TextColor", Colour(0xFF3A2E0B)},
               {"Radius", 16.0}}},
             {"wf-shape-notice", "Notice", "Shape",
              {{"Color", Colour(0xFFFFF4D6)}, {"BorderColor", Colour(0xFFE9C46A)}, {"Radius", 4.0}}},
             {"wf-label-accent", "Accent text", "Label", {{"TextColor", Colour(0xFF2A9D8F)}, {"UseDefaultTextSize", false}, {"TextSize", 16}}},
         }},
    };
    OCount = int(std::size(libraries));
    return libraries;
}

// Adds every file below AFolder to the archive under APrefix + its relative path.
void AddFolder(TZipArchive& AZip, const QString& AFolder, const QString& APrefix)
{
    // Names are taken relative to the folder, so with the prefix "wf-default-basic/" its index.xml
    // is stored as "wf-default-basic/index.xml".
    const QDir base(AFolder);
    QStringList files;
    QDirIterator it(AFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    files.sort(); // the same archive from the same presets
    for (const QString& rel : files) {
        QFile file(base.filePath(rel));
        if (!file.open(QIODevice::ReadOnly))
            throw ETavrenError(QStringLiteral("Cannot read ") + file.fileName());
        // PNG data is already deflated, so it is stored at level 0; the XML files are compressed.
        AZip.Write(APrefix + rel, file.readAll(), rel.endsWith(QStringLiteral(".png")) ? 0 : ZipCompressionLevel);
    }
}

} // namespace

QByteArray BuildDefaultStyleLibrarysZip()
{
    QTemporaryDir work;
    if (!work.isValid())
        throw ETavrenError(QStringLiteral("No temporary folder for the default style libraries."));
    // The page, layer and root are declared in this order because locals are destroyed in reverse:
    // the root goes before the layer it was created on, and the layer before its page.
    TSeedPage page;
    auto layer = std::make_unique<TQuickPreviewPageLayer>();
    layer->Assign(nullptr, &page);
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, layer.get()));
    root->SetSize(QSizeF(page.PageSize()));

    // A fixed time keeps the archive independent of the day it is built. As all the styles share
    // it, a stable sort by creation time leaves them in table order.
    const QDateTime created(QDate(2026, 1, 1), QTime(9, 0));
    // The path is never empty here, which matters because an empty one would make the index use
    // the program's own style folder.
    TStyleLibraryIndex index(work.path());
    int count = 0;
    const TPresetLibrary* libraries = Presets(count);
    for (int l = 0; l < count; ++l) {
        const TPresetLibrary& preset = libraries[l];
        TStyleLibrary library;
        library.ID = QString::fromLatin1(preset.ID);
        library.Name = QString::fromUtf8(preset.Name);
        library.Description = QString::fromUtf8(preset.Description);
        library.SetLibraryPath(index.LibraryPath() + library.ID);
        // Needed before the loop, because QImage::save does not create the thumbs folder it writes
        // into.
        library.Save(); // the folders
        for (const TPresetStyle& style : preset.Styles) {
            TWireComponent* com = root->CreateNewCom(QString::fromLatin1(style.TypeID), QPointF(0, 0), QString());
            if (!com)
                throw ETavrenError(QStringLiteral("No component of type ") + QString::fromLatin1(style.TypeID));
            // Removes the component at the end of each pass, also when a check below throws. The
            // guard is declared before the entry, so the entry is destroyed first.
            const auto remove = qScopeGuard([&] { root->DeleteCom2(com, false, false); });
            for (const TPresetValue& v : style.Values) {
                const QString name = QString::fromLatin1(v.Property);
                // A misspelt name in the table ends the build here instead of yielding a style
                // that lacks the property.
                if (!com->HasPublishedProperty(name))
                    throw ETavrenError(QStringLiteral("%1 has no property %2").arg(com->TypeID(), name));
                com->SetComponentPropValue(name, v.Value);
            }
            auto entry = std::make_unique<TComStyleEntry>(&library);
            BuilderComStyleEntry(com, entry.get());
            // The preset's identifier must be in place before the thumbnail and the style file are
            // written, since SaveToFile checks it.
            entry->StyleID = QString::fromLatin1(style.ID);
            entry->StyleName = QString::fromUtf8(style.Name);
            entry->CreateTime = created;
            const QImage thumb = BuildStyleThumb(com, entry.get());
            if (thumb.isNull() || !thumb.save(entry->ThumbFile(), "PNG"))
                throw ETavrenError(QStringLiteral("Cannot draw the thumbnail of ") + entry->StyleID);
            entry->SaveToFile();
            library.AppendComStyle(std::move(entry));
        }
        // The second save writes the index with the styles now in the library; the first one could
        // only list none.
        library.Save();
        TLibraryRec rec;
        rec.ID = library.ID;
        rec.Name = library.Name;
        rec.Description = library.Description;
        index.AppendLibrary(&rec);
    }
    index.Save();

    TZipArchive zip;
    QFile indexFile(index.IndexFileName());
    if (!indexFile.open(QIODevice::ReadOnly))
        throw ETavrenError(QStringLiteral("Cannot read ") + indexFile.fileName());
    // The root index goes in without a folder prefix, beside the library folders. It is read back
    // from disk, so index.Save has to come first.
    zip.Write(QStringLiteral("index.xml"), indexFile.readAll());
    for (int l = 0; l < count; ++l) {
        const QString id = QString::fromLatin1(libraries[l].ID);
        AddFolder(zip, index.LibraryPath() + id, id + QLatin1Char('/'));
    }
    return zip.Commit();
}
