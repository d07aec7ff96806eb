/*
 * Starts the component model, loads the fonts and registers each component class under its kind
 * name, all inside one process-wide call, so that a fixture page can be built from those names.
 */
#include "PreviewKinds.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "support/ComponentEnvironment.h"

#include <mutex>
#include <stdexcept>

void EnsurePreviewEnvironment()
{
    // A caller arriving while another thread runs the block waits until it is done; if the block
    // throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        StartComponentModel();
        GetFontManager()->Load();
        TWireFactory::RegisterComponentClass<TPreviewLabel>(QStringLiteral("Label"));
        TWireFactory::RegisterComponentClass<TPreviewPanel>(QStringLiteral("Panel"));
        TWireFactory::RegisterComponentClass<TPreviewPopup>(QStringLiteral("PopupMenu"));
        TWireFactory::RegisterComponentClass<TPreviewIcon>(QStringLiteral("Icon"));
        TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("__group__"));
        TWireFactory::RegisterComponentClass<TWireComponent>(QStringLiteral("HotSpot"));
    });
}

#include "moc_PreviewKinds.cpp"
