/*
 * Fills the selected components with sample texts or pictures and keeps the resource folder behind
 * those samples up to date with the packaged archive. An extraction runs on a worker thread,
 * leaves its result in two flags under a lock and queues its completion, which reloads the
 * catalogue. In a fill, the panel hands over parameters, a builder turns them into values, and
 * ApplyValue sets each value and records the old and new properties in a command for the undo
 * history. A new extraction first waits for the running one, so the thread and its flags serve one
 * run at a time.
 */
#include "editor/canvas/UAutoFitManager.h"

#include "components/model/UEditSession.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UQueuedCall.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireDispatchMessage.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/canvas/FrameAutoFitSetting.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

namespace {

// The packaged archive is small; anything far larger is not ours.
constexpr qint64 kMaxArchiveSize = qint64(64) << 20;

// What a fill may change besides the fit property itself (a picture's fit mode and, with
// automatic size, its size): undo gives all of them back.
const char* const kSideProperties[] = {"FitMode", "Width", "Height"};

// The folder itself stays. The first entry that cannot be removed ends the run, so after a false
// result part of the content may be gone and the rest still there.
bool ClearFolderContent(const QString& AFolder, QString& AError)
{
    const QDir dir(AFolder);
    // Hidden and system entries must be asked for, because entryInfoList leaves them out otherwise
    // and they would survive the clearing.
    for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // Only a real folder is descended into. A link to a folder goes to QFile::remove, because
        // removeRecursively would empty the folder it points to.
        const bool ok = e.isDir() && !e.isSymLink() ? QDir(e.absoluteFilePath()).removeRecursively()
                                                     : QFile::remove(e.absoluteFilePath());
        if (!ok) {
            AError = QStringLiteral("Cannot remove %1").arg(e.absoluteFilePath());
            return false;
        }
    }
    return true;
}

} // namespace

QString GetAutoFitResourceArchive()
{
    return QDir(GetDatFolder()).filePath(QStringLiteral("autoFitResource.zip"));
}

// True means that an extraction was attempted, so an unreadable archive or a failed write also
// gives true; the error text tells success from failure. False means that the folder was current
// or that there is no archive.
bool DoExtractResource(const QString& AArchive, const QString& AFolder, QString* AError)
{
    QString error;
    // Runs on every way out, so AError is overwritten with an empty text when nothing failed.
    const auto report = qScopeGuard([&] {
        if (AError)
            *AError = error;
        if (!error.isEmpty())
            TLogger::GetInstance()->Error(QStringLiteral("TAutoFitManager.DoExtractResource: ") + error);
    });
    const QString config = QDir(AFolder).filePath(QStringLiteral("resource.cfg"));
    bool needed = true;
    if (!QFileInfo(AFolder).isDir()) {
        QDir().mkpath(AFolder);
    } else if (QFileInfo::exists(config)) {
        // A catalogue of the packaged version that reads well stays; an older or damaged
        // one is replaced by the packaged one.
        needed = TAutoFitCategorys::ReadVersion(config) < AutoFitResourceVersion
                 || !TAutoFitCategorys::IsReadableCatalogue(config);
    }
    if (!needed || !QFileInfo::exists(AArchive))
        return false;
    // Every entry is read before the folder is touched.
    std::vector<std::pair<QString, QByteArray>> entries;
    try {
        QFile f(AArchive);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(f.errorString());
        // The size is tested before readAll takes the file into memory. The limit is 64 *
        // 1,048,576 = 67,108,864 bytes, and a file of exactly that size passes.
        if (f.size() > kMaxArchiveSize)
            throw Exception(QStringLiteral("the archive is too large"));
        const TZipArchive zip(f.readAll(), false);
        for (const QString& name : zip.Names())
            entries.emplace_back(name, name.endsWith(QLatin1Char('/')) ? QByteArray() : zip.Read(name));
    } catch (const std::exception& e) {
        error = QStringLiteral("%1 cannot be read: %2").arg(AArchive, QString::fromUtf8(e.what()));
        return true;
    }
    // Files that the new archive does not hold would otherwise stay beside the new ones.
    if (!ClearFolderContent(AFolder, error))
        return true;
    const QString root = QDir::cleanPath(QDir(AFolder).absolutePath());
    for (const auto& [name, bytes] : entries) {
        const QString target = QDir::cleanPath(QDir(root).filePath(name));
        // The slash belongs to the test: with the root "/data/fit", the entry "../fit2/a" becomes
        // "/data/fit2/a", which starts with the root but not with "/data/fit/".
        if (!target.startsWith(root + QLatin1Char('/')) || !IsSafeZipEntryName(name)) {
            error = QStringLiteral("%1 leaves the resource folder").arg(name);
            // One refused entry does not stop the others. The error text keeps the last failure
            // only.
            continue;
        }
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        // An archive may list a file without listing its folder, so the parents are made here.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QSaveFile writes to a temporary file and renames it in commit, so a failed write leaves
        // no half file under the target name.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            error = QStringLiteral("Cannot write %1: %2").arg(target, out.errorString());
    }
    return true;
}

// ---- the manager ------------------------------------------------------------------------

TAutoFitManager& TAutoFitManager::I()
{
    static TAutoFitManager* instance = [] {
        auto* m = new TAutoFitManager();
        // Freed with the application, after its extraction thread has ended.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, m, [m] { m->WaitForExtraction(); });
            m->setParent(app);
        }
        return m;
    }();
    return *instance;
}

TAutoFitManager::TAutoFitManager()
{
    // The catalogue holds its texts in one language, chosen while it is parsed, so a change of
    // language means parsing the file again. Before a first load there is nothing to replace.
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, [this] {
        if (FIsFirstLoaded)
            TAutoFitCategorys::I().Reload();
    });
}

TAutoFitManager::~TAutoFitManager()
{
    // Destroying a std::thread that is still joinable ends the program. The completion is not run
    // here, as it would emit a signal from an object being destroyed.
    if (FExtraction.joinable())
        FExtraction.join();
}

TWirePageWorker* TAutoFitManager::PageWorker() const { return FPageWorker.data(); }

void TAutoFitManager::SetPageWorker(TWirePageWorker* AValue) { FPageWorker = AValue; }

void TAutoFitManager::Show(QWidget* AMaster)
{
    if (!AMaster)
        return;
    // The pointer turns null when the panel is destroyed, so a later call builds a new one.
    // Otherwise the panel reappears where it was, as the place is worked out only here.
    if (!FPanel) {
        QWidget* form = AMaster->window();
        FPanel = new TFrame_AutoFitSetting(form, TAutoFitCategorys::I());
        // An exception must not travel back through Qt's event handling. The user gets the same
        // message as for a fill without values, and the log gets the cause.
        FPanel->SetOnAutoFit([this](const TAutoFitParams& AParams) {
            try {
                DoAutoFit(AParams);
            } catch (const std::exception& e) {
                TLogger::GetInstance()->Error(QStringLiteral("TAutoFitManager.DoAutoFit: ") + QString::fromUtf8(e.what()));
                if (OnNothingMade)
                    OnNothingMade(MessageTexts[msgAutoFitNoData]);
                else
                    TToast::ShowToast(MessageTexts[msgAutoFitNoData]);
            }
        });
        const TAutoFitData* options = GetAppOption()->GetAutoFitData();
        // Without a place of the user's own, the panel goes 6 pixels below AMaster in window
        // coordinates: a height of 30 gives y = 36 from AMaster's top.
        const QPoint place = options->IsCustomPositon ? options->LastPosition.toPoint()
                                                      : AMaster->mapTo(form, QPoint(0, AMaster->height() + 6));
        FPanel->MoveClamped(place);
    }
    FPanel->show();
    FPanel->raise();
    RefreshUIState();
}

void TAutoFitManager::Hide()
{
    if (FPanel)
        FPanel->HidePanel();
}

TFrame_AutoFitSetting* TAutoFitManager::Panel() const { return FPanel.data(); }

bool TAutoFitManager::Visible() const { return FPanel && FPanel->isVisible(); }

void TAutoFitManager::RefreshUIState()
{
    if (!FPanel)
        return;
    bool text = false, image = false;
    if (FPageWorker && FPageWorker->ActiveGroup())
        for (TWireComponent* c : FPageWorker->ActiveGroup()->SelItems()) {
            if (auto* fit = dynamic_cast<IAutoFitCom*>(c))
                (fit->GetFitType() == TAutoFitType::ftImage ? image : text) = true;
            if (text && image)
                break;
        }
    FPanel->UpdateCategoryEnabledState(text, image);
}

// Asking for the count also updates FIsFirstLoaded, which decides whether a change of language
// reloads the catalogue.
int TAutoFitManager::ResourceCount()
{
    TAutoFitCategorys& catalogue = TAutoFitCategorys::I();
    FIsFirstLoaded = catalogue.IsLoaded();
    return catalogue.Count();
}

void TAutoFitManager::ExtractResource() { ExtractResource(GetAutoFitResourceArchive(), GetAutoFitResourceDir()); }

void TAutoFitManager::ExtractResource(const QString& AArchive, const QString& AFolder)
{
    // Assigning to a std::thread that is still joinable ends the program. The wait also lets the
    // earlier completion use its own FExtractionConfig before the next line replaces it.
    WaitForExtraction();
    FExtractionConfig = QDir(AFolder).filePath(QStringLiteral("resource.cfg"));
    // The catalogue reads from the folder prepared here, also when nothing needs extracting.
    const bool moved = TAutoFitCategorys::I().ResourceConfigFile() != FExtractionConfig;
    // The paths are captured by value and the catalogue is asked beforehand, so the thread touches
    // neither the caller's strings nor the shared catalogue.
    FExtraction = std::thread([this, AArchive, AFolder, moved] {
        bool attempted = false;
        try {
            attempted = DoExtractResource(AArchive, AFolder);
        } catch (...) {
            // An exception leaving the thread function would end the program. It counts as an
            // attempt, because the folder may have changed and the catalogue has to be read again.
            attempted = true;
        }
        // The folder is unchanged and the catalogue already reads from it, so there is no reload
        // and no signal.
        if (!attempted && !moved)
            return;
        {
            std::lock_guard lock(FExtractionLock);
            FExtractionPending = true;
            FExtracted = attempted;
        }
        // WaitForExtraction may run the completion before this queued call arrives; the pending
        // flag, cleared by whichever comes first, makes the other one do nothing.
        QueueCall(this, [this] { ExtractionDone(); });
    });
}

void TAutoFitManager::WaitForExtraction()
{
    if (FExtraction.joinable())
        FExtraction.join();
    ExtractionDone();
}

void TAutoFitManager::ExtractionDone()
{
    bool extracted = false;
    {
        // The lock covers the flags only. The reload and the signal run outside it.
        std::lock_guard lock(FExtractionLock);
        if (!FExtractionPending)
            return;
        FExtractionPending = false;
        extracted = FExtracted;
    }
    TAutoFitCategorys& catalogue = TAutoFitCategorys::I();
    catalogue.SetResourceConfigFile(FExtractionConfig);
    catalogue.Reload();
    // The data fill command is offered by whether the catalogue holds anything.
    const auto announce = qScopeGuard([this] { emit ResourcesChanged(); });
    if (!QFileInfo::exists(catalogue.ResourceConfigFile()))
        return;
    if (extracted)
        try {
            // With the stamp, the version test in DoExtractResource finds the folder current next
            // time, even when the archive's own resource.cfg carries a lower number.
            catalogue.Resave(AutoFitResourceVersion);
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(QStringLiteral("TAutoFitManager: the catalogue's version cannot be written: ")
                                          + QString::fromUtf8(e.what()));
        }
    FIsFirstLoaded = catalogue.IsLoaded();
}

void TAutoFitManager::ApplyValue(TWireComponent* ACom, const QString& AValue, TPropertyCmd& ACommand)
{
    auto* fit = dynamic_cast<IAutoFitCom*>(ACom);
    if (!fit)
        return;
    QStringList names{fit->GetFitPropName()};
    for (const char* side : kSideProperties)
        names << QString::fromLatin1(side);
    // The old values must be read before SetAutoFitValue, which may change the side properties
    // too. A property that reads as invalid here is left out of the command.
    QList<QVariant> before;
    for (const QString& n : names)
        before << ACom->GetComponentPropValue(n);
    fit->SetAutoFitValue(AValue);
    // The old value as the old one and what the component took as the new one.
    for (int i = 0; i < names.size(); ++i)
        if (before.at(i).isValid())
            ACommand.AddPropValue(ACom, names.at(i), before.at(i), ACom->GetComponentPropValue(names.at(i)), false, true);
}

void TAutoFitManager::DoAutoFit(TAutoFitParams AParams)
{
    TWirePageWorker* w = FPageWorker;
    if (!w || !w->CurrentPage() || !w->ActiveGroup())
        return;
    QList<TWireComponent*> list;
    // From here on each way out refreshes the selection, an exception included.
    const auto refresh = qScopeGuard([w] { w->UpdateSelection(false); });
    for (TWireComponent* c : w->ActiveGroup()->SelItems())
        if (auto* fit = dynamic_cast<IAutoFitCom*>(c); fit && fit->GetFitType() == AParams.FitType)
            list << c;
    if (list.isEmpty())
        return;
    // The last matching component decides for the whole selection whether the text may have
    // several paragraphs.
    if (AParams.FitType == TAutoFitType::ftText)
        if (auto* text = dynamic_cast<IAutoFitTextCom*>(list.last()))
            AParams.NeedMultiText = text->GetNeedMultiText();
    std::unique_ptr<TAutoFitResourceBuilder> builder = CreateResourceBuilder(AParams.FitType);
    QStringList values;
    if (list.size() == 1) {
        if (const QString v = builder->GetResource(AParams); !v.isEmpty())
            values << v;
    } else {
        values = builder->GetResources(AParams, int(list.size()));
    }
    // An empty value would blank a component. The rest close up, so with 5 components and 3 values
    // the first three are filled and the last two keep what they show.
    values.removeAll(QString());
    if (values.isEmpty()) {
        // Nothing to put in: the components keep what they show, and the user is told why.
        if (OnNothingMade)
            OnNothingMade(MessageTexts[msgAutoFitNoData]);
        else
            TToast::ShowToast(MessageTexts[msgAutoFitNoData]);
        return;
    }
    // The fill, and what repeaters copy of it into their other cells, is one step.
    TUndoStep step(w->UndoManager());
    // The components work their values out; the step's redo makes them again.
    auto command = std::make_unique<TWorkedOutPropertyCmd>();
    for (int i = 0; i < list.size() && i < values.size(); ++i)
        ApplyValue(list.at(i), values.at(i), *command);
    w->EditSession()->Replay(std::move(command));
    w->NotifyPropertiesChange(list.last(), {dynamic_cast<IAutoFitCom*>(list.last())->GetFitPropName()}, false);
    // Packed after NeedMultiText was set, so that a component filled through the message gets the
    // same kind of text as the selected ones.
    const QVariant params = QVariant::fromValue(AParams);
    // Dispatched while the undo step is still open, so that the commands FillOneComponent records
    // on the way fall into it.
    for (TWireComponent* c : list)
        c->DispatchEvent(std::make_unique<TWireAutoFitMessage>(
            [this](TWireComponent* ACom, const QVariant& AParamsValue) {
                FillOneComponent(ACom, AParamsValue.value<TAutoFitParams>());
            },
            params));
    w->SetCurrentPageModified();
}

// Makes a draw of its own, so the value may differ from that of the selected component. An empty
// draw leaves the component alone without a message.
void TAutoFitManager::FillOneComponent(TWireComponent* ACom, const TAutoFitParams& AParams)
{
    if (!ACom || !dynamic_cast<IAutoFitCom*>(ACom))
        return;
    std::unique_ptr<TAutoFitResourceBuilder> builder = CreateResourceBuilder(AParams.FitType);
    const QString value = builder->GetResource(AParams);
    if (value.isEmpty())
        return;
    auto command = std::make_unique<TWorkedOutPropertyCmd>();
    ApplyValue(ACom, value, *command);
    // Off an editing canvas there is no history: the value stands as worked out.
    if (auto session = EditSessionOf(ACom))
        session->Replay(std::move(command));
}
