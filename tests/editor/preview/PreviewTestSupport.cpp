/*
 * Puts a page on an editing canvas under a manually driven clock, so a test decides when
 * interactions move on. SetUp registers the component kinds, loads a project into Doc, builds the
 * canvas and takes the shared interactive manager; LoadControls then supplies the page that Com,
 * Add and Fire work on. Area owns the canvas and Worker is a plain pointer that comes with it, so
 * Com works only between MakeCanvas and the end of Area. The timeline and the manager are shared
 * instances, so TearDown must give both back.
 */
#include "PreviewTestSupport.h"

#include <mutex>

#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "support/ComponentEnvironment.h"
#include "support/EditingCanvas.h"
#include "ContainerFakes.h"

void EnsurePreviewEnvironment()
{
    // Each fixture's SetUp gets here, so the flag keeps a second test in the same process from
    // registering the kinds again.
    static std::once_flag once;
    std::call_once(once, [] {
        StartComponentModel();
        RegisterWireKinds();
        RegisterContainerFakes();
    });
}

QString PreviewCtl(const QString& AID, const QString& AType, int AX, int AY, int AW, int AH, int AZ)
{
    // The two-string arg fills %1 and %2 in one pass, so a percent sign in the ID is not taken for
    // a later marker. Nothing is escaped: IDs and types must be plain attribute text.
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%7"/>)")
        .arg(AID, AType)
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(AZ);
}

void TPlayerFixture::SetUp()
{
    EnsurePreviewEnvironment();
    testsupport::LoadFixtureProject(Doc);
    MakeCanvas();
    // Going through real time first makes the switch into manual time a real change, whichever
    // mode the clock was in.
    TWireTimeline::Instance()->SetManual(false);
    TWireTimeline::Instance()->SetManual(true);
    Manager = GetInteractiveManager();
    Manager->FOnFinish = [this](void*, bool) { ++FinishCount; };
}

void TPlayerFixture::MakeCanvas()
{
    Worker = testsupport::MakeEditingCanvas(Area, TWirePlatform::WtWeb);
}

void TPlayerFixture::TearDown()
{
    // The manager goes first, while the components its commands refer to still exist; its finish
    // callback also captures this fixture.
    ReleaseInteractiveManager();
    Area.reset();
    TWireTimeline::Instance()->SetManual(false);
}

void TPlayerFixture::LoadControls(const QString& AControls)
{
    const QString xml = QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtWeb" )"
                                       R"(defaultW="1024" defaultH="768" measureW="1024" measureH="768" )"
                                       R"(screenOrientation="WoPortrait"><controls>%1</controls></wireup>)")
                            .arg(AControls);
    TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Preview page"));
    Doc.Store().AddResource(page->GetPath(), xml.toUtf8());
    page->RecyclePage();
    // Stored again after the recycle, so LoadPage finds this text whatever recycling did to the
    // stored resource.
    Doc.Store().AddResource(page->GetPath(), xml.toUtf8());
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(Worker->LoadPage(page, false, false));
    TWireComList all;
    Worker->GetRootGroup()->GetAllChildComs(all);
    for (TWireComponent* c : all)
        c->SetIsPreview(true);
}

TWireComponent* TPlayerFixture::Com(const QString& AID) const
{
    return Worker->GetRootGroup()->GetComByID(AID, true);
}

TInteractiveRecord TPlayerFixture::Add(TWireComponent* ASource, TWireComponent* ATarget, const QString& ACmdName,
                                       const QString& AEvent)
{
    return ASource->AddInteractiveCmd(ASource->InteractiveEntries()->Item(0), AEvent, ATarget, ACmdName, true);
}

void TPlayerFixture::Set(TInteractiveCommand* ACmd, const QString& AName, const QVariant& AValue)
{
    // Setting the same name twice overwrites the value instead of adding a second parameter.
    if (TInteractiveCommandParam* p = ACmd->FParams.Find(AName))
        p->Value = AValue;
    else
        ACmd->FParams.Add(AName, AValue);
}

void TPlayerFixture::Fire(TWireComponent* ASource, const QString& AEvent)
{
    ASource->StartInteraction(AEvent, ASource->InteractiveEntries()->Item(0), nullptr);
}

void TPlayerFixture::EndPreview()
{
    // Running interactions stop before the components take their values back; otherwise one could
    // still change them afterwards.
    Manager->TerminateAll();
    TWireComList all;
    Worker->GetRootGroup()->GetAllChildComs(all);
    for (TWireComponent* c : all)
        c->SetIsPreview(false);
}
