/*
 * Registers the commands that work on the selected components: importing, cropping, slicing and
 * fitting a picture, editing a remark, and turning a selection into an image, a popup panel or a
 * repeater. Each goes into the catalogue as a pair, a run function and a rule that works out its
 * state from the same kind of context. Fitting is done here through the edit session, conversions
 * go to the Trans functions, and crop and remark go to the host.
 */
#include "components/kinds/UComponentCommands.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireAnnotations.h"
#include "components/kinds/UWireImages.h"
#include "components/kinds/UWireTransHelper.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UCropFrame.h"
#include "editor/canvas/UCropImage.h"
#include "editor/canvas/UWirePageWorker.h"

#include <algorithm>

namespace {
using S = TCommandSignal;
const TCommandSignals kSelection = TCommandSignals(S::Selection) | S::ActiveGroup | S::Page;

enum class TImageFitCommand { Width, Height, ActualSize };

// Fits the single selected image to its picture. Fitting one side records each changed
// bound as its own step; the actual size is one step holding width and height.
void FitSelectedImage(TWirePageWorker* AWorker, TImageFitCommand AHow)
{
    TWireGroup* active = AWorker->ActiveGroup();
    TWireComponent* one = active->SelItems().size() == 1 ? active->SelItems().first() : nullptr;
    // Casting a null pointer gives null, so an empty or multiple selection ends here too, like a
    // component that cannot be fitted.
    auto* fit = dynamic_cast<IImageFit*>(one);
    if (!fit || !fit->IsLoadImage())
        return;
    const QStringList names = AHow == TImageFitCommand::ActualSize
                                  ? QStringList{QStringLiteral("Width"), QStringLiteral("Height")}
                                  : QStringList{QStringLiteral("Width"), QStringLiteral("Height"),
                                                QStringLiteral("X"), QStringLiteral("Y")};
    AWorker->EditSession()->ChangeWorkedOut(one, names, [&] {
        switch (AHow) {
        case TImageFitCommand::Width: fit->FitToWidth(); break;
        case TImageFitCommand::Height: fit->FitToHeight(); break;
        case TImageFitCommand::ActualSize: fit->ActualSize(); break;
        }
    });
    AWorker->UpdateSelection(false);
    // The parent group is told after the new size is in place, and only for the actual size.
    if (TWireGroup* parent = one->ParentGroup(); parent && AHow == TImageFitCommand::ActualSize)
        parent->doChildComSized(one);
}

// The state of a command shown in the component menu only where it applies.
TCommandState ShownWhere(bool AApplies)
{
    TCommandState s = TCommandState::On(AApplies);
    // Where it does not apply, the command is hidden as well as off; rules that return On directly
    // do not set MenuHidden.
    s.MenuHidden = !AApplies;
    return s;
}
} // namespace

void RegisterComponentCommands(TCommandCatalogue& ACatalogue, IComponentCommandHost& AHost)
{
    // The stored functions copy this pointer and use it when a command runs, so AHost has to
    // outlive the commands in the catalogue.
    IComponentCommandHost* host = &AHost;
    const auto add = [&ACatalogue](const char* AName, std::function<void(const TCommandContext&)> ARun,
                                   std::function<TCommandState(const TCommandContext&)> ARule) {
        ACatalogue.AddOnPage(QString::fromLatin1(AName), std::move(ARun), std::move(ARule), kSelection);
    };
    const auto anySelected = [](const TCommandContext& C) { return TCommandState::On(C.Count() > 0); };

    // A new picture for the one selected image or image carousel, through the import dialog.
    add("Act_ImageComInsertPicture", [](const TCommandContext& C) {
        // A null One() casts to null both times, and nothing happens.
        if (auto* image = qobject_cast<TWireImage*>(C.One()))
            image->LoadImage();
        else if (auto* carousel = qobject_cast<TWireCoverFlow*>(C.One()))
            carousel->LoadImage();
    }, [](const TCommandContext& C) {
        return ShownWhere(qobject_cast<TWireImage*>(C.One()) || qobject_cast<TWireCoverFlow*>(C.One()));
    });
    // Crop and slice: a single image with a picture, outside a repeater.
    const auto croppable = [](const TCommandContext& C) {
        // The order of the tests matters: One() is dereferenced for RepeatID only after the cast
        // has shown that it is not null.
        const auto* picture = dynamic_cast<ICropImage*>(C.One());
        return ShownWhere(picture && picture->CropSourceBitmap() && C.One()->RepeatID().isEmpty());
    };
    add("Act_CropImage", [host](const TCommandContext&) { host->StartImageCrop(TCropType::ctCrop); }, croppable);
    add("Act_BreakImage", [host](const TCommandContext&) { host->StartImageCrop(TCropType::ctBreak); }, croppable);
    const std::pair<const char*, TImageFitCommand> fits[] = {{"Act_ImageComFitToWidth", TImageFitCommand::Width},
                                                             {"Act_ImageComFitToHeight", TImageFitCommand::Height},
                                                             {"Act_ImageComFitToActualSize", TImageFitCommand::ActualSize}};
    for (const auto& [name, how] : fits) {
        // Copied into a plain variable because C++17 does not let a lambda capture a structured
        // binding.
        const TImageFitCommand h = how;
        add(name, [h](const TCommandContext& C) { FitSelectedImage(C.Worker, h); }, [](const TCommandContext& C) {
            const auto* fittable = dynamic_cast<IImageFit*>(C.One());
            return TCommandState::On(fittable && fittable->IsLoadImage());
        });
    }
    // One() is tested for null first, since the negated cast alone would be true with no
    // component.
    add("Act_Remark", [host](const TCommandContext&) { host->EditSelectedRemark(); }, [](const TCommandContext& C) {
        return TCommandState::On(C.One() && !qobject_cast<TWireStickyNote*>(C.One()));
    });

    // With several components selected, only the first is passed to TransToImage.
    add("Act_TransToImg", [](const TCommandContext& C) {
        if (!C.Selection.isEmpty())
            TransToImage(C.Worker, C.Selection.first());
    }, anySelected);
    add("Act_TranstoPopupPanel", [](const TCommandContext& C) {
        if (C.Selection.isEmpty())
            return;
        // All or nothing: of three selected components, one that cannot be converted is enough to
        // bring the warning and leave all three as they are. all_of is true for an empty range,
        // which is why emptiness is tested first.
        if (std::all_of(C.Selection.begin(), C.Selection.end(),
                        [](TWireComponent* c) { return TWireFactory::CanTranstlateToPopup(c); }))
            TransToPopupPanel(C.Worker);
        else
            TAlert::Ok(MessageTexts[msgComTranstoPopupPanelWarning]);
    }, anySelected);
    add("Act_TranstoRepeater", [](const TCommandContext& C) {
        // The rule makes the same test. A selection that does not fit is passed over silently
        // here, where the popup command shows a warning.
        if (TWireFactory::CanTranstlateToRepeater(C.Selection))
            TransToRepeater(C.Worker);
    }, [](const TCommandContext& C) {
        return TCommandState::On(C.Count() > 0 && TWireFactory::CanTranstlateToRepeater(C.Selection));
    });
}
