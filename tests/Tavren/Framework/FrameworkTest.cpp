// The three presenter generations on real widgets (offscreen): bindings in both directions,
// views by class, actions by name, click events and deferred destruction.
#include "FrameworkTestTypes.h"

#include "support/TestSupport.h"
#include "Tavren/Framework/Mvp.ViewBinding.h"
#include "Tavren/Serial/Tavren.SvSerializerRtti.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using testsupport::MessageOf;

// Marks a text as converted: "first" becomes "» first", so a label shows whether its value came
// through the converter.
class TPrefixConverter : public MvpFirst::TConverterValue {
public:
    QVariant Convert(const QVariant& AValue) override { return QStringLiteral("» ") + AValue.toString(); }
};

// Records the order in which bindings push, and maps numbers to and from "n px".
class TPixelConverter : public Mvp::TConverterValue {
public:
    // The log is borrowed and must outlive the converter; with null, conversions are simply not
    // recorded.
    explicit TPixelConverter(QStringList* ALog, QString AName) : FLog(ALog), FName(std::move(AName)) {}
    QVariant Convert(const QVariant& AValue) override
    {
        if (FLog)
            FLog->append(FName);
        return QString::number(AValue.toInt()) + QStringLiteral(" px");
    }
    QVariant ConvertBack(const QVariant& AValue) override
    {
        // "30 px" becomes "30" and then 30. Text that is not a number gives 0.
        return AValue.toString().remove(QStringLiteral(" px")).trimmed().toInt();
    }

private:
    QStringList* FLog;
    QString FName;
};

// Edits as a user would. clear() is a change by code, the key clicks are user edits, and Return
// commits them.
void TypeAndCommit(QLineEdit* AEdit, const QString& AText)
{
    AEdit->clear();
    QTest::keyClicks(AEdit, AText);
    QTest::keyClick(AEdit, Qt::Key_Return);
}

} // namespace

// ---- first generation ----

TEST(FirstPresenterTest, BindingsPushPresenterPropertiesIntoTheView)
{
    TCardPresenter presenter;
    // The view has to exist first, since the bindings below name objects inside it.
    presenter.CreateView(nullptr);
    auto* view = qobject_cast<TCardView*>(presenter.View());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Presenter, &presenter);
    EXPECT_EQ(presenter.ViewsCreated, 1);

    // The blanks around the path are ignored; the part before the dot leads to the label and the
    // last part is the property to set there.
    presenter.Binding(view, QStringLiteral(" Caption.text "), QStringLiteral("Title"), std::make_unique<TPrefixConverter>());
    presenter.Binding(view->Button(), QStringLiteral("text"), QStringLiteral("Count"));
    EXPECT_EQ(view->GetCaption()->text(), QStringLiteral("» first")) << "pushed once when added, through the path";
    EXPECT_EQ(view->Button()->text(), QStringLiteral("0"));

    // Plain assignments announce nothing. The view follows when PropertyChanged names the
    // property, so the new Count stays unseen below.
    presenter.Title = QStringLiteral("second");
    presenter.Count = 3;
    presenter.PropertyChanged(QStringLiteral("Title"));
    EXPECT_EQ(view->GetCaption()->text(), QStringLiteral("» second"));
    EXPECT_EQ(view->Button()->text(), QStringLiteral("0")) << "only the announced property moves";

    // A name without bindings is ignored, whereas an empty name fails an assertion and an unknown
    // view property is refused when the binding is added.
    presenter.PropertyChanged(QStringLiteral("Unbound"));
    EXPECT_EQ(view->GetCaption()->text(), QStringLiteral("» second"));
    EXPECT_THROW(presenter.PropertyChanged(QString()), EAssertionFailed);
    EXPECT_THROW(presenter.Binding(view, QStringLiteral("NoSuchProperty"), QStringLiteral("Title")), EPropertyError);

    delete view->Button();
    presenter.PropertyChanged(QStringLiteral("Count")); // the source is gone: nothing happens
    presenter.Show();
    EXPECT_TRUE(view->isVisible());
    presenter.Hide();
    EXPECT_FALSE(view->isVisible());
}

TEST(FirstPresenterTest, ReleasedPresentersAreFreedOnceOnTheNextTick)
{
    MvpFirst::TPurgatory* purgatory = MvpFirst::Purgatory();
    ASSERT_TRUE(purgatory);

    // QPointer turns null when its object dies, so the moment of freeing can be watched without
    // touching freed memory.
    QPointer<TCardPresenter> twice = new TCardPresenter;
    twice->CreateView(nullptr);
    QPointer<QWidget> view = twice->View();
    twice->Release();
    // The second call must not add a second entry, or the object would be deleted twice when the
    // list is emptied.
    twice->Release();
    EXPECT_TRUE(twice->Released());
    EXPECT_EQ(purgatory->Count(), 1);

    QPointer<TCardPresenter> freedByOwner = new TCardPresenter;
    freedByOwner->Release();
    EXPECT_EQ(purgatory->Count(), 2);
    // Deleted before the next tick: had its entry stayed, the list would later free a dangling
    // pointer.
    delete freedByOwner.data();
    EXPECT_EQ(purgatory->Count(), 1) << "an object freed elsewhere leaves the list";

    EXPECT_FALSE(twice.isNull()) << "nothing is freed inside the call";
    EXPECT_TRUE(testsupport::waitUntil([&] { return twice.isNull(); }, 2000));
    EXPECT_TRUE(view.isNull()) << "the presenter frees its view";
    EXPECT_EQ(purgatory->Count(), 0);
}

TEST(FirstPresenterTest, ClickEventsRunTheMethodThenTheClosureWithTheParameter)
{
    auto* button = new QPushButton;
    QStringList calls;
    auto parameter = std::make_unique<QObject>();
    parameter->setObjectName(QStringLiteral("param"));
    // Ownership of the parameter moves into Binding below; this pointer just watches for its end.
    QPointer<QObject> parameterAlive = parameter.get();
    auto event = std::make_shared<MvpFirst::TBindingEvent>(
        [&](QObject* p) { calls << QStringLiteral("method:") + p->objectName(); },
        [&](QObject* p) { calls << QStringLiteral("closure:") + p->objectName(); });
    MvpFirst::TAbstractBindingEvent::Binding(event, button, std::move(parameter));
    // Drops the test's own reference. The event now lives through its tie to the button, so the
    // click still works and deleting the button ends both event and parameter.
    event.reset();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("method:param"), QStringLiteral("closure:param")}));
    delete button;
    EXPECT_TRUE(parameterAlive.isNull()) << "the event and its parameter end with the control";
    EXPECT_THROW(MvpFirst::TAbstractBindingEvent::Binding(MvpFirst::TBindingEvent::WithFunc(nullptr), nullptr, nullptr),
                 EAssertionFailed);
}

// ---- property binding ----

TEST(PropertyBindingTest, OneWayBindingsFollowThePresenterAndNeverWriteBack)
{
    // Locals are destroyed in reverse order, so the controls go before the presenter and its
    // bindings have to cope with that.
    TFormPresenter presenter;
    QLabel label;
    QLineEdit edit;
    presenter.BindingProperty(&label, QStringLiteral("text"), QStringLiteral("Name"), Mvp::TBindingMode::bmOneWay);
    presenter.BindingProperty(&edit, QStringLiteral("text"), QStringLiteral("Name"), Mvp::TBindingMode::bmOneWay);
    presenter.SetName(QStringLiteral("abc"));
    // The presenter stores the name in upper case, so the label shows the presenter's value and
    // not the text passed in.
    EXPECT_EQ(label.text(), QStringLiteral("ABC"));
    TypeAndCommit(&edit, QStringLiteral("typed"));
    EXPECT_EQ(presenter.GetName(), QStringLiteral("ABC"));
    // The one write is the SetName call above; the committed text of the edit added none.
    EXPECT_EQ(presenter.NameWrites, 1);
}

TEST(PropertyBindingTest, CommittedEditsFlowBackOnceWithoutEchoIntoTheirControl)
{
    TFormPresenter presenter;
    QLineEdit edit;
    QLabel mirror;
    Mvp::TPropertyBinding* binding =
        presenter.BindingProperty(&edit, QStringLiteral("text"), QStringLiteral("Name"), Mvp::TBindingMode::bmTwoWay);
    presenter.BindingProperty(&mirror, QStringLiteral("text"), QStringLiteral("Name"), Mvp::TBindingMode::bmOneWay);

    QTest::keyClicks(&edit, QStringLiteral("hello"));
    // Typing marks the observer as modified, but the value waits there until a commit.
    EXPECT_TRUE(binding->ValueLinkObserver()->Modified());
    EXPECT_TRUE(binding->ValueLinkObserver()->GetTrack());
    EXPECT_EQ(presenter.NameWrites, 0) << "an edit in progress is not copied";
    // Return commits: "hello" goes to the presenter, is stored as "HELLO" and is announced. The
    // mirror takes it, while the edit that started the copy is passed over and keeps its
    // lower-case text.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(presenter.NameWrites, 1);
    EXPECT_EQ(presenter.GetName(), QStringLiteral("HELLO"));
    EXPECT_EQ(mirror.text(), QStringLiteral("HELLO")) << "other controls of the property follow";
    EXPECT_EQ(edit.text(), QStringLiteral("hello")) << "the control that caused the change is not rewritten";

    // The commit above used up the edit, so asking for another update finds nothing to copy.
    binding->ValueLinkObserver()->ValueUpdate();
    EXPECT_EQ(presenter.NameWrites, 1) << "a commit without a new edit copies nothing";

    presenter.SetName(QStringLiteral("set by code"));
    EXPECT_EQ(edit.text(), QStringLiteral("SET BY CODE")) << "outside a copy the control follows the presenter";
    // The commit and the SetName call: pushing the new text into the edit did not come back as a
    // third write.
    EXPECT_EQ(presenter.NameWrites, 2);
}

TEST(PropertyBindingTest, ConvertersAndSeveralBindingsOfOneProperty)
{
    TFormPresenter presenter;
    QStringList order;
    QLineEdit first;
    QLabel second;
    presenter.BindingProperty(&first, QStringLiteral("text"), QStringLiteral("Size"), Mvp::TBindingMode::bmTwoWay,
                              std::make_unique<TPixelConverter>(&order, QStringLiteral("first")));
    presenter.BindingProperty(&second, QStringLiteral("text"), QStringLiteral("Size"), Mvp::TBindingMode::bmOneWay,
                              std::make_unique<TPixelConverter>(&order, QStringLiteral("second")));
    // Adding a binding pushes the value once and so runs its converter; those entries are dropped
    // to leave just the ones from SetSize.
    order.clear();
    presenter.SetSize(12);
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")})) << "in the order added";
    EXPECT_EQ(second.text(), QStringLiteral("12 px"));

    // ConvertBack turns the text into 30 for the presenter, and the second binding's Convert makes
    // "30 px" of it again.
    TypeAndCommit(&first, QStringLiteral("30 px"));
    EXPECT_EQ(presenter.GetSize(), 30) << "converted back";
    EXPECT_EQ(second.text(), QStringLiteral("30 px"));

    QSpinBox spin;
    spin.setRange(0, 100);
    presenter.BindingProperty(&spin, QStringLiteral("value"), QStringLiteral("Size"), Mvp::TBindingMode::bmTwoWay);
    EXPECT_EQ(spin.value(), 30);
    // The key steps the value from 30 to 31, and Return commits it.
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClick(&spin, Qt::Key_Return);
    EXPECT_EQ(presenter.GetSize(), 31);
    // This control was passed over for its own commit, but follows again when the change comes
    // from another one.
    EXPECT_EQ(first.text(), QStringLiteral("31 px"));
}

TEST(PropertyBindingTest, MisuseIsReported)
{
    TFormPresenter presenter;
    QLabel label;
    // Unlike the first generation, which ignores a name without bindings, this one treats it as an
    // error and names it.
    EXPECT_EQ(MessageOf<EAssertionFailed>([&] { presenter.Bindings().PresenterPropertyChanged(QStringLiteral("Nope")); }),
              QStringLiteral("Nope property not found."));
    // A label takes no user edits, so there is nothing to observe for the way back; the same label
    // is accepted for one-way bindings.
    EXPECT_THROW(presenter.BindingProperty(&label, QStringLiteral("text"), QStringLiteral("Name"), Mvp::TBindingMode::bmTwoWay),
                 Mvp::EObserverNotSupported);
    EXPECT_THROW(presenter.BindingProperty(nullptr, QStringLiteral("text"), QStringLiteral("Name"), Mvp::TBindingMode::bmOneWay),
                 EAssertionFailed);
    // A property name of blanks counts as missing.
    EXPECT_THROW(presenter.BindingProperty(&label, QStringLiteral("  "), QStringLiteral("Name"), Mvp::TBindingMode::bmOneWay),
                 EAssertionFailed);

    // Made on the heap so that it can die before the presenter while its binding remains.
    auto* edit = new QLineEdit;
    presenter.BindingProperty(edit, QStringLiteral("text"), QStringLiteral("Name"), Mvp::TBindingMode::bmTwoWay);
    delete edit;
    presenter.SetName(QStringLiteral("after")); // a binding whose control is gone does nothing
    EXPECT_EQ(presenter.GetName(), QStringLiteral("AFTER"));
}

// ---- view binding ----

TEST(ViewBindingTest, ViewsAreCreatedHiddenFillTheirParentAndShowTogether)
{
    QWidget parent;
    parent.resize(300, 200);
    // isVisible is false for any child of a hidden parent. With the parent shown, the checks below
    // speak about the view itself.
    parent.show();
    TToolsPresenter presenter;
    auto* view = dynamic_cast<TToolsView*>(presenter.BindingView(&TToolsView::staticMetaObject, &parent));
    auto* second = dynamic_cast<TToolsView*>(presenter.BindingView(&TToolsView::staticMetaObject, &parent));
    ASSERT_TRUE(view && second);
    EXPECT_EQ(view->Presenter, &presenter);
    EXPECT_FALSE(view->VisibleWhenPresented) << "the presenter is known before the view is shown";
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->parentWidget(), &parent);
    // The parent had no layout, so binding a view has to supply one; without margins the view
    // reaches its parent's edges.
    ASSERT_TRUE(parent.layout());
    EXPECT_GE(parent.layout()->indexOf(view), 0) << "placed in the parent's layout";
    EXPECT_EQ(parent.layout()->contentsMargins(), QMargins());

    presenter.Show();
    EXPECT_TRUE(view->isVisible() && second->isVisible());
    EXPECT_EQ(view->Shown, 1);
    // The layout sets sizes while events are processed, so the width is not settled before this.
    QApplication::processEvents();
    EXPECT_EQ(view->width(), parent.width()) << "a single view fills its parent";

    // Show and Hide go through the presenter's list, so a dead view left in it would be touched by
    // the next call.
    delete second;
    EXPECT_EQ(presenter.ViewCount(), 1) << "a view freed elsewhere leaves the list";
    presenter.Hide();
    EXPECT_FALSE(view->isVisible());
    presenter.Show();
    EXPECT_EQ(view->Shown, 2);

    // The class handed over has to be a view, and there has to be a parent to place it in; both
    // are checked by assertion.
    EXPECT_THROW(presenter.BindingView(&TPlainWidget::staticMetaObject, &parent), EAssertionFailed);
    EXPECT_THROW(presenter.BindingView(&TToolsView::staticMetaObject, nullptr), EAssertionFailed);
}

TEST(ViewBindingTest, ActionsAreTiedToControlsByPrefixAndStyleName)
{
    QWidget parent;
    QAction save(QStringLiteral("Save"));
    save.setObjectName(QStringLiteral("ActSave"));
    QAction open(QStringLiteral("Open"));
    open.setObjectName(QStringLiteral("ActOpen"));
    // A decoy: it shares its text with the wanted action and bears the control's plain name. It
    // also comes earlier in the list, so matching without the prefix would pick it.
    QAction unrelated(QStringLiteral("Save"));
    unrelated.setObjectName(QStringLiteral("Save"));
    QAction other(QStringLiteral("Other"));
    other.setObjectName(QStringLiteral("Other"));

    TToolsPresenter presenter;
    // The actions are handed over before the view exists, because controls are tied to them while
    // the view is being bound.
    presenter.BindingAction({&unrelated, &other, &save, &open}, QStringLiteral("Act"));
    auto* view = dynamic_cast<TToolsView*>(presenter.BindingView(&TToolsView::staticMetaObject, &parent));
    ASSERT_TRUE(view);
    // The control's name with "Act" in front gives the action's name: Save finds ActSave. Open
    // gets its action through its own property instead of a default action.
    EXPECT_EQ(view->Save->defaultAction(), &save) << "nested controls are visited too";
    EXPECT_EQ(view->Open->GetAction(), &open) << "a control with an Action property";
    EXPECT_EQ(view->Other->defaultAction(), view->Kept) << "no action named ActOther: the control keeps its own";

    TToolsPresenter withoutActions;
    auto* plain = dynamic_cast<TToolsView*>(withoutActions.BindingView(&TToolsView::staticMetaObject, &parent));
    EXPECT_EQ(plain->Save->defaultAction(), nullptr) << "no action list: nothing is tied";
}

TEST(ViewBindingTest, RegistryCreatesRegisteredViewsAndRefusesDuplicates)
{
    // The registry is shared by the whole program, so the entry added here is removed again before
    // the test ends.
    Mvp::TViewBindingManager& registry = Mvp::ViewBindingManager();
    registry.Add(&TToolsView::staticMetaObject, &TToolsPresenter::staticMetaObject);
    EXPECT_TRUE(registry.Contain(&TToolsPresenter::staticMetaObject));
    // One entry per presenter class: a second one is refused with a message that names the
    // presenter.
    EXPECT_EQ(MessageOf<Exception>([&] { registry.Add(&TToolsView::staticMetaObject, &TToolsPresenter::staticMetaObject); }),
              QStringLiteral("已注册对[TToolsPresenter]的绑定"));

    QWidget parent;
    QPointer<QWidget> created;
    {
        // The inner scope ends the presenter while the parent is still alive, so the view's death
        // below is the presenter's doing and not the parent's.
        TToolsPresenter presenter;
        // No view class is named here; it comes from the registry entry for the presenter's class.
        presenter.CreateBinding(&parent);
        ASSERT_EQ(presenter.ViewCount(), 1);
        created = presenter.View(0)->GetViewControl();
        EXPECT_TRUE(qobject_cast<TToolsView*>(created.data()));
    }
    EXPECT_TRUE(created.isNull()) << "a presenter frees its views";
    registry.Remove(&TToolsPresenter::staticMetaObject);
    EXPECT_EQ(registry.GetCount(), 0);

    QPointer<TToolsPresenter> released = new TToolsPresenter;
    released->Release();
    EXPECT_EQ(Mvp::Purgatory()->Count(), 1);
    // Each generation keeps its own list of released objects, so the counts do not mix.
    EXPECT_NE(Mvp::Purgatory(), MvpFirst::Purgatory());
    EXPECT_TRUE(testsupport::waitUntil([&] { return released.isNull(); }, 2000));
}

TEST(PropertyBindingTest, ValuesSetByTheBindingAreNoUserEdits)
{
    TFormPresenter presenter;
    QSpinBox spin;
    spin.setRange(0, 100);
    Mvp::TPropertyBinding* binding =
        presenter.BindingProperty(&spin, QStringLiteral("value"), QStringLiteral("Size"), Mvp::TBindingMode::bmTwoWay);
    // A spin box reports a change by code with the same signal as a change by the user, so the
    // observer has to tell the binding's own pushes apart. Otherwise the next commit would write
    // the pushed value back.
    presenter.SetSize(40);
    EXPECT_EQ(spin.value(), 40);
    EXPECT_FALSE(binding->ValueLinkObserver()->Modified()) << "a pushed value is not an edit";
    // Set from outside the binding, so it does count as an edit; ValueUpdate then commits it
    // without any key press.
    spin.setValue(41); // as the user's step would
    binding->ValueLinkObserver()->ValueUpdate();
    EXPECT_EQ(presenter.GetSize(), 41);
}
