#pragma once
// A page for the kind tests: a document of a chosen platform, an editor that records what
// the kinds tell it, a layer over both and a root group on it; the built kinds registered.
#include <QStringList>
#include <memory>

#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWorkerInterface.h"
#include "support/ComponentEnvironment.h"
#include "support/PageFakes.h"

class KindPageLayer : public FakePageLayer {
public:
    explicit KindPageLayer(TWirePlatform APlatform = TWirePlatform::WtWeb) : FakePageLayer(APlatform)
    {
        Root.reset(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(this)));
        Root->SetSize(QSizeF(1200, 800));
    }
    ~KindPageLayer() override { Root.reset(); }
    std::unique_ptr<TWireRootGroup> Root;

    TWireComponent* Add(const QString& ATypeID, TWireGroup* AParent = nullptr)
    {
        return TWireFactory::CreateComponent(ATypeID, AParent ? AParent : Root.get(), this, -1);
    }
};

// The four platforms a page of kinds is painted on, with the names its saved images carry.
struct TKindTestPlatform {
    TWirePlatform Platform;
    const char* Name;
};
inline constexpr TKindTestPlatform KindTestPlatforms[] = {{TWirePlatform::WtDesktop, "desktop"},
                                                          {TWirePlatform::WtWeb, "web"},
                                                          {TWirePlatform::WtMobile, "mobile"},
                                                          {TWirePlatform::WtPad, "pad"}};

inline void EnsureKindEnvironment()
{
    StartComponentModel();
    RegisterWireKinds();
}
