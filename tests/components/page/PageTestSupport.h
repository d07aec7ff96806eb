#pragma once
// A page layer, page document and worker editor for component tests, recording what the
// components tell the editor; and a kind that publishes a few more properties.
#include <QPainter>
#include "support/QtPrinters.h"
#include <QStringList>
#include <sstream>

#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireComBase.h"
#include "support/PageFakes.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerInterface.h"

// Picker models as the property inspector edits them: one value of an enumeration, and a set.
class TTestShapeEnum : public QObject, public TIconEnum {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(TShape Shape MEMBER Shape)
public:
    enum TShape { ShSquare, ShCircle, ShStar };
    Q_ENUM(TShape)
    QString Title = QStringLiteral("not the value");
    TShape Shape = ShCircle;
};

class TTestStylesEnum : public QObject, public TIconEnum {
    Q_OBJECT
    Q_PROPERTY(TStyles Styles READ GetStyles WRITE SetStyles)
public:
    enum TStyle { StBold = 0x1, StItalic = 0x2, StUnderline = 0x4 };
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)
    TStyles Styles = TStyles(StBold) | StUnderline;
    TStyles GetStyles() const { return Styles; }
    void SetStyles(TStyles AValue) { Styles = AValue; }
};

// A kind that publishes the lock flags, a colour and a helper object that has no value form,
// overrides a construction hook (to show that overridden operations run during
// construction), keeps its load event offered whatever the target, and paints a filled
// rectangle.
class TTestKindCom : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(bool SizeLocked READ SizeLocked WRITE SetSizeLocked)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QObject* Helper READ Helper)
    Q_PROPERTY(TTestShapeEnum* Shape READ Shape WRITE SetShape)
    Q_PROPERTY(TTestStylesEnum* Styles READ Styles WRITE SetStyles)
public:
    void SetLocked(bool v) { SetIsLocked(v, false); }
    QObject* Helper() { return &FHelper; }
    TTestShapeEnum* Shape() { return &FShape; }
    TTestStylesEnum* Styles() { return &FStyles; }
    // The pickers' setters count how often a by-name write assigned the model again.
    void SetShape(TTestShapeEnum*) { ++PickerAssignments; }
    void SetStyles(TTestStylesEnum*) { ++PickerAssignments; }
    int PickerAssignments = 0;

protected:
    void InitInteractiveCmdsSupported() override
    {
        TWireComponent::InitInteractiveCmdsSupported();
        InteractiveCmdsSupported()->InitSetTextCmd(QStringLiteral("hello"));
    }
    void DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override
    {
        TWireComponent::DoQueryInteractiveEvents(AEvents);
        for (const auto& e : AEvents)
            e->IsMust = e->EventType == QLatin1String("atLoad");
    }
    void DrawComponent(QPainter& p) override { p.fillRect(LocalRect(), QColor::fromRgba(GetColor())); }

private:
    QObject FHelper;
    TTestShapeEnum FShape;
    TTestStylesEnum FStyles;
};

// A target that accepts click interactions only.
class TClickOnlyTargetCom : public TWireComponent {
    Q_OBJECT
protected:
    void DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents) override
    {
        TWireComponent::DoQueryTargetInteractiveEvents(AEvents);
        std::erase_if(AEvents, [](const auto& e) { return e->EventType != QLatin1String("atClick"); });
    }
};

// A pop-up panel: one source entry may open it only once per event.
class TTestPopupCom : public TWireComponent {
    Q_OBJECT
protected:
    bool IsPopupPanelKind() const override { return true; }
};

// Loads the built-in catalogue once and registers the kinds the page tests use.
void EnsureComponentEnvironment();

// A page of its own: a root group on a fake page layer.
struct TestPage {
    explicit TestPage(TWirePlatform p = TWirePlatform::WtWeb) : Layer(p)
    {
        EnsureComponentEnvironment();
        Root.reset(CreateWireComponent<TWireGroup>(nullptr, QStringLiteral("__group__"), &Layer, -1));
    }
    TWireComponent* Add(const QString& type = QStringLiteral("TestKind"), int z = -1)
    {
        return TWireFactory::CreateComponent(type, Root.get(), &Layer, z);
    }
    // Creates a component from a "control" element the way a page is read.
    TWireComponent* Read(const pugi::xml_node& control)
    {
        TWireComponent* com = Add(TInteractiveText::Attr(control, "controlTypeID"));
        com->_ResetID_(TInteractiveText::Attr(control, "controlID"));
        com->XMLToProperty(control);
        return com;
    }
    FakePageLayer Layer;
    std::unique_ptr<TWireGroup> Root;
};

// The element as compact text, for comparisons.
inline QString NodeText(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

