/*
 * Brings older library folders into the signed-in user's store in two passes. CopyOldest copies
 * the oldest layout into the intermediate one under fresh names; ConvertIntermediate then
 * registers each unmarked folder with the user's group, builds its index, copies it to the store
 * and leaves a marker behind. RunUserAssetsUpgrade starts the work on the calling thread behind a
 * wait window. The user's address, identifier and name must be set before ExecUpdateAsset, as they
 * choose the group folder and the owner written to its index.
 */
#include "libraries/userlibs/UUserAssetsCompatible.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UAppMode.h"
#include "Tavren/USysUtils.h"
#include "libraries/userlibs/UUserLibAssets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <sstream>

namespace {

// The folder names under both older roots; CanUpdateAsset and CopyOldest go through them in this
// order.
const char* const kKinds[] = {"coms", "templates", "images"};
// Here the file counts by its presence; its content is not read back.
const QString kMarker = QStringLiteral("compatible.dat");

QStringList LibraryFolders(const QString& AKindFolder)
{
    return QDir(AKindFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString XmlText(const pugi::xml_document& ADoc)
{
    std::ostringstream out;
    ADoc.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
    return QString::fromStdString(out.str());
}

} // namespace

QString TUserAssetsCompatible::Oldest() const
{
    // Worked out at each call, so a root set after construction still takes effect.
    return OldestRoot.isEmpty() ? QDir(GetRoamingAppDataFolder()).filePath(QStringLiteral("Wirefold/libs")) : OldestRoot;
}

QString TUserAssetsCompatible::Intermediate() const
{
    return IntermediateRoot.isEmpty() ? QDir(GetUserDataFolder()).filePath(QStringLiteral("libs")) : IntermediateRoot;
}

bool TUserAssetsCompatible::CanUpdateAsset() const
{
    // The two layouts are tested differently: one kind folder in the oldest is enough, even an
    // empty one, while an intermediate folder counts when a library in it lacks the marker.
    const QDir oldest(Oldest());
    if (oldest.exists())
        for (const char* kind : kKinds)
            if (QFileInfo(oldest.filePath(QString::fromLatin1(kind))).isDir())
                return true;
    for (const char* kind : kKinds) {
        const QString folder = QDir(Intermediate()).filePath(QString::fromLatin1(kind));
        for (const QString& lib : LibraryFolders(folder))
            if (!QFileInfo::exists(QDir(folder).filePath(lib + QLatin1Char('/') + kMarker)))
                return true;
    }
    return false;
}

bool TUserAssetsCompatible::ExecUpdateAsset()
{
    try {
        // The copy comes first so that the folders it makes are converted in the same run.
        CopyOldest();
        ConvertIntermediate();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(ExceptionMessage(e));
    }
    return true;
}

void TUserAssetsCompatible::CopyOldest()
{
    const QDir oldest(Oldest());
    if (!oldest.exists())
        return;
    for (const char* kind : kKinds) {
        const QString source = oldest.filePath(QString::fromLatin1(kind));
        if (!QFileInfo(source).isDir())
            continue;
        const QDir target(QDir(Intermediate()).filePath(QString::fromLatin1(kind)));
        for (const QString& lib : LibraryFolders(source)) {
            // A folder "Icons.v2" becomes "Icons Merge", because the part after the last dot is
            // dropped. If that name is taken, "Icons Merge1" and "Icons Merge2" are tried next, so
            // an existing folder is not written into.
            const QString base = QFileInfo(lib).completeBaseName() + QStringLiteral(" Merge");
            QString name = base;
            for (int n = 1; QFileInfo::exists(target.filePath(name)); ++n)
                name = base + QString::number(n);
            EnsureDirectory(target.path());
            CopyDirectory(QDir(source).filePath(lib), target.filePath(name));
        }
    }
}

void TUserAssetsCompatible::ConvertIntermediate()
{
    // The flag tells ConvertFolder which sheets need the extra change of form; component and image
    // folders go without it.
    for (const auto& [kind, isTemplate] : {std::pair{"coms", false}, std::pair{"images", false}, std::pair{"templates", true}}) {
        const QString folder = QDir(Intermediate()).filePath(QString::fromLatin1(kind));
        for (const QString& lib : LibraryFolders(folder)) {
            if (QFileInfo::exists(QDir(folder).filePath(lib + QLatin1Char('/') + kMarker)))
                continue;
            try {
                ConvertFolder(folder, lib, isTemplate);
            } catch (const std::exception&) {
                // One folder's failure leaves the others to convert.
                LogHandledException(QStringLiteral("TUserAssetsCompatible.ConvertFolder"));
            }
        }
    }
}

void TUserAssetsCompatible::ConvertFolder(const QString& AKindFolder, const QString& ALibFolder, bool AIsTemplate)
{
    const QString source = QDir(AKindFolder).filePath(ALibFolder);
    const QString store = StoreRoot.isEmpty() ? GetUserLibsFolder() : StoreRoot;
    // The constructor makes the group folder and an empty index when they are missing, which Add
    // below depends on. The group is not loaded, as adding an entry needs the index file alone.
    TWireUserLibGroup group(QDir(store).filePath(TWireUserLibGroup::GroupFolderOf(UserEmail)));
    group.OwnerID = UserID;
    group.OwnerEmail = UserEmail;
    group.OwnerName = UserName;
    const QString id = group.Add(ALibFolder, QString());
    if (id.isEmpty())
        return;   // the group index could not be written: this folder waits for the next run
    pugi::xml_document marker;
    pugi::xml_node root = marker.append_child("lib");
    WriteXmlAttrStr(root, "id", id);
    WriteXmlAttrStr(root, "name", UrlEncodeSafe(ALibFolder));
    WriteXmlAttrStr(root, "description", QString());
    WriteXmlAttrStr(root, "version", QStringLiteral("1"));
    // Writes "index.xml" into the old folder, starting from the same root element as the marker,
    // so that the copy below carries a finished index with the new identifier.
    if (!DoMakeCompatible_2_2(source, XmlText(marker)))
        return;
    const QString target = QDir(group.GetPath()).filePath(id);
    try {
        CopyDirectory(source, target);
        QFile::remove(QDir(target).filePath(QStringLiteral("wireup.property")));
        // The index was put here for the copy and is taken away again; the marker is written last,
        // when the copy already stands.
        QFile::remove(QDir(source).filePath(QStringLiteral("index.xml")));
        SaveXmlToFile(marker, QDir(source).filePath(kMarker), pugi::format_default | pugi::format_no_declaration);
    } catch (...) {
        // Without its marker the folder counts as unconverted, so the next run takes it up again.
        QDir(target).removeRecursively();
        QFile::remove(QDir(source).filePath(kMarker));
        throw;
    }
    // Works on the copy in the store; the sheets in the old folder keep their form.
    if (AIsTemplate)
        DoMakeTemplateCompatible_2_2(target);
}

bool TUserAssetsCompatible::DoMakeCompatible_2_2(const QString& ADirName, const QString& AIndexData)
{
    const QDir dir(ADirName);
    if (!dir.exists())
        return false;
    try {
        pugi::xml_document index;
        // Given text wins over the folder's own index. With empty text, the components found below
        // are appended to the ones that index already lists.
        if (!AIndexData.isEmpty())
            LoadXmlFromBytes(index, AIndexData.toUtf8());
        else
            LoadXmlFromFile(index, dir.filePath(QStringLiteral("index.xml")));
        pugi::xml_node root = index.document_element();
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
            const QString name = file.fileName();
            if (file.suffix() != QLatin1String("xml") || name == QLatin1String("index.xml")
                || name == QLatin1String("wireup.property"))
                continue;
            pugi::xml_document sheet;
            try {
                LoadXmlFromFile(sheet, file.filePath());
            } catch (const std::exception&) {
                // A sheet that cannot be read goes; the library lists the others.
                LogHandledException(QStringLiteral("TUserAssetsCompatible.DoMakeCompatible_2_2"));
                QFile::remove(file.filePath());
                continue;
            }
            const pugi::xml_node sheetRoot = sheet.document_element();
            QString created = ReadXmlAttrStr(sheetRoot, "createDate");
            if (created.isEmpty())
                created = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            pugi::xml_node c = root.append_child("component");
            // The identifier must equal the sheet's file name without ".xml", since the library
            // finds a sheet by that name: "a1-b2.xml" is listed as "a1-b2".
            WriteXmlAttrStr(c, "id", file.completeBaseName());
            // Names are stored URL-encoded in an index and decoded when the library loads.
            WriteXmlAttrStr(c, "name", UrlEncodeSafe(ReadXmlAttrStr(sheetRoot, "name")));
            WriteXmlAttrStr(c, "isdeleted", QStringLiteral("False"));
            WriteXmlAttrStr(c, "createtime", created);
        }
        SaveXmlToFile(index, dir.filePath(QStringLiteral("index.xml")));
        return true;
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TUserAssetsCompatible.DoMakeCompatible_2_2 : ") + ExceptionMessage(e));
        return false;
    }
}

bool TUserAssetsCompatible::DoMakeTemplateCompatible_2_2(const QString& ADirName)
{
    bool converted = false;
    try {
        for (const QFileInfo& file : QDir(ADirName).entryInfoList(QDir::Files, QDir::Name)) {
            if (file.suffix() != QLatin1String("xml") || file.fileName() == QLatin1String("index.xml"))
                continue;
            pugi::xml_document sheet;
            try {
                LoadXmlFromFile(sheet, file.filePath());
            } catch (const std::exception&) {
                LogHandledException(QStringLiteral("TUserAssetsCompatible.DoMakeTemplateCompatible_2_2"));
                // An unreadable sheet is left in place here, whereas DoMakeCompatible_2_2 deletes
                // it.
                continue;
            }
            const pugi::xml_node wireup = sheet.document_element().child("wireup");
            if (!wireup)
                continue;   // a current sheet already
            pugi::xml_document out;
            // Lifts the controls out of the "wireup" and "controls" levels to stand directly under
            // the new root. Version and platform move along from "wireup", while page and project
            // get fresh identifiers.
            pugi::xml_node root = out.append_child("ComponentLib");
            WriteXmlAttrStr(root, "version", ReadXmlAttrStr(wireup, "version"));
            WriteXmlAttrStr(root, "platform", ReadXmlAttrStr(wireup, "platform"));
            WriteXmlAttrStr(root, "minAllowVersion", QStringLiteral("4.3"));
            WriteXmlAttrStr(root, "pageID", NewGuidStr());
            WriteXmlAttrStr(root, "projectID", NewGuidStr());
            for (const pugi::xml_node& control : wireup.child("controls").children())
                root.append_copy(control);
            SaveXmlToFile(out, file.filePath());
            converted = true;
        }
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TUserAssetsCompatible.DoMakeTemplateCompatible_2_2 : ") + ExceptionMessage(e));
        return false;
    }
    return converted;
}

bool RunUserAssetsUpgrade(QWidget* AWindow, const QString& AEmail, const QString& AUserID, const QString& AUserName)
{
    TAppOption* options = GetAppOption();
    // Either option is enough to ask for the upgrade, and both are cleared together below.
    if (IsPreviewAppMode() || AEmail.isEmpty() || !(options->IsShowImportOldFavorites || options->IsUserLibMakeOldLibsCompatible))
        return false;
    // Once per request, whatever happens below.
    options->IsShowImportOldFavorites = false;
    options->IsUserLibMakeOldLibsCompatible = false;
    options->Save();
    TUserAssetsCompatible upgrade;
    upgrade.UserEmail = AEmail;
    upgrade.UserID = AUserID;
    upgrade.UserName = AUserName;
    if (!upgrade.CanUpdateAsset())
        return false;
    // A QPointer turns null when the window is destroyed elsewhere, which the checks after the
    // long run rely on.
    QPointer<TFullScreenAlertWindow> wait;
    if (AWindow) {
        wait = new TFullScreenAlertWindow(AWindow);
        wait->SetPrompt(MessageTexts[msgUserLibMakeDataCompatibleTitle], MessageTexts[msgUserLibMakeDataCompatibleHint]);
        wait->show();
        wait->repaint();   // painted once; no events run meanwhile
    }
    upgrade.ExecUpdateAsset();
    if (wait) {
        wait->SetPrompt(MessageTexts[msgUserLibMakeDataCompatibleTitle], MessageTexts[msgUserLibMakeDateCompatibleCompleteHint]);
        wait->repaint();
        // The note stays a moment while the window goes on.
        QTimer::singleShot(1000, wait.data(), [wait] {
            if (wait)
                wait->deleteLater();
        });
    }
    return true;
}
