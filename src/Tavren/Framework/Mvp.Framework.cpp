/*
 * Runs a presenter's set of views from creation to destruction. DoCreateBinding looks up the view
 * class, BindingView instantiates it, and AttachView lists it, places it in the parent and ties
 * its controls to actions. The list pairs the view interface with a guarded widget pointer,
 * because a parent widget may destroy a view before the presenter goes. BindingAction has to come
 * before a view is attached for its actions to reach that view. Release queues the presenter in
 * the purgatory, whereas GoBack deletes it on the spot.
 */
#include "Tavren/Framework/Mvp.Framework.h"

#include "Tavren/Framework/Mvp.ViewBinding.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QMetaProperty>
#include <QToolButton>

namespace Mvp {

MvpFirst::TPurgatory* Purgatory()
{
    // The guarded slot turns null when the application object frees the purgatory, so a later call
    // makes a new one if an application exists again.
    static QPointer<MvpFirst::TPurgatory> instance;
    return MvpFirst::ProcessPurgatory(instance);
}

TMvpPresenter::TMvpPresenter(QObject* AOwner) : QObject(AOwner), FBindingList(this) {}

TMvpPresenter::~TMvpPresenter()
{
    // With the flag set, a Release called while the views go down does nothing, so a
    // half-destroyed presenter is never queued. The list is emptied first and the views are
    // deleted last to first. The binding list is a member and still exists at this point, so its
    // bindings can drop their sources as the controls disappear.
    FDestroying = true;
    const QList<TViewEntry> views = std::exchange(FViewList, {});
    for (qsizetype i = views.size() - 1; i >= 0; --i) {
        if (QWidget* control = views[i].Control) {
            disconnect(control, &QObject::destroyed, this, nullptr);
            delete control;
        }
    }
}

IMvpView* TMvpPresenter::View(int AIndex) const
{
    return AIndex >= 0 && AIndex < FViewList.size() ? FViewList[AIndex].View : nullptr;
}

IMvpView* TMvpPresenter::BindingView(const QMetaObject* AViewClass, QWidget* AParent)
{
    AssertCondition(AViewClass != nullptr && AParent != nullptr, QStringLiteral("TMvpPresenter.BindingView: no class or parent"));
    AssertCondition(AViewClass->inherits(&QWidget::staticMetaObject),
                    QStringLiteral("TMvpPresenter.BindingView: %1 is no view class").arg(QString::fromLatin1(AViewClass->className())));
    // newInstance needs an invokable constructor that can be called without arguments and gives
    // null otherwise; the cast then gives null too, and the check below reports it.
    QObject* instance = AViewClass->newInstance();
    IMvpView* view = dynamic_cast<IMvpView*>(instance);
    // An object of the wrong kind is deleted before the check, since nothing would own it once the
    // check fails.
    if (!view)
        delete instance;
    AssertCondition(view != nullptr,
                    QStringLiteral("TMvpPresenter.BindingView: %1 does not implement IMvpView").arg(QString::fromLatin1(AViewClass->className())));
    AttachView(view, AParent);
    return view;
}

void TMvpPresenter::AttachView(IMvpView* AView, QWidget* AParent)
{
    AssertCondition(AView != nullptr && AParent != nullptr, QStringLiteral("TMvpPresenter.AttachView: no view or parent"));
    QWidget* control = AView->GetViewControl();
    // Attaching a listed view again moves it to the new parent without a second entry.
    bool listed = false;
    for (const TViewEntry& entry : std::as_const(FViewList))
        listed = listed || entry.View == AView;
    if (!listed)
        FViewList.append({AView, control});
    // The view is hidden before it changes parent, so it does not appear half set up. Alignment
    // comes last because it works on the layout of the parent just set.
    AView->HideView();
    AView->SetViewParent(AParent);
    connect(control, &QObject::destroyed, this, &TMvpPresenter::ViewDestroyed, Qt::UniqueConnection);
    BindActions(control);
    AView->SetPresenter(this);
    DoAlignView(AView);
}

void TMvpPresenter::ViewDestroyed(QObject* AControl)
{
    if (FDestroying)
        return;
    for (qsizetype i = FViewList.size() - 1; i >= 0; --i) {
        // The entry's pointer is already cleared when its widget is gone.
        if (FViewList[i].Control.isNull() || FViewList[i].Control.data() == AControl) {
            FViewList.removeAt(i);
            return;
        }
    }
}

void TMvpPresenter::BindActions(QWidget* AControl)
{
    // Without a call to BindingAction there is nothing to match; a call with an empty list still
    // sets the flag, but then no name fits.
    if (!FHasActionList || !AControl)
        return;
    // Depth first, each child before its own children; the view itself is not bound.
    const std::function<void(QWidget*)> visit = [&](QWidget* parent) {
        for (QObject* child : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget)
                continue;
            // A widget without a name gets no action itself, yet its children are still visited.
            const QString styleName = widget->objectName();
            if (!styleName.isEmpty()) {
                const QMetaObject* mo = widget->metaObject();
                const int index = mo->indexOfProperty("Action");
                const QMetaProperty actionProperty = index >= 0 ? mo->property(index) : QMetaProperty();
                const QMetaObject* actionClass = actionProperty.isValid() ? actionProperty.metaType().metaObject() : nullptr;
                auto* toolButton = qobject_cast<QToolButton*>(widget);
                const bool takesAction =
                    (actionClass && actionClass->inherits(&QAction::staticMetaObject) && actionProperty.isWritable())
                    || toolButton;
                if (takesAction) {
                    // The comparison is exact and the first match wins. With the prefix "act", a
                    // control named "Save" takes the action named "actSave". Actions deleted since
                    // BindingAction are null here and skipped.
                    for (const QPointer<QAction>& action : std::as_const(FActionList)) {
                        if (!action || action->objectName() != FActionPrefix + styleName)
                            continue;
                        // A writable Action property of a QAction type takes precedence; a tool
                        // button without one gets the action as its default action.
                        if (actionClass && actionProperty.isWritable())
                            actionProperty.write(widget, QVariant::fromValue(action.data()));
                        else
                            toolButton->setDefaultAction(action);
                        break;
                    }
                }
            }
            visit(widget);
        }
    };
    visit(AControl);
}

void TMvpPresenter::DoShow()
{
    for (const TViewEntry& entry : std::as_const(FViewList))
        if (entry.Control)
            entry.View->ShowView();
}

void TMvpPresenter::DoHide()
{
    for (const TViewEntry& entry : std::as_const(FViewList))
        if (entry.Control)
            entry.View->HideView();
}

void TMvpPresenter::DoCreateBinding(QWidget* AParent)
{
    // metaObject() is virtual and the lookup is exact: the object's own class must be registered,
    // as an entry for a base class is not found.
    if (const QMetaObject* viewClass = ViewBindingManager().Get(metaObject()))
        BindingView(viewClass, AParent);
}

void TMvpPresenter::DoAlignView(IMvpView* AView)
{
    AView->SetAlignLayout(TAlignLayout::Client);
}

void TMvpPresenter::GoBack()
{
    // The object is gone when this returns, so neither an override nor a caller may touch a member
    // afterwards.
    delete this;
}

bool TMvpPresenter::CanExecuteKeyEvent(int)
{
    return true;
}

void TMvpPresenter::BindingAction(const QList<QAction*>& AActionList, const QString& AActionPrefix)
{
    // A new call replaces the earlier actions and prefix; views already attached keep the actions
    // they were given.
    FActionList.clear();
    for (QAction* action : AActionList)
        FActionList.append(action);
    FHasActionList = true;
    FActionPrefix = AActionPrefix;
}

TPropertyBinding* TMvpPresenter::BindingProperty(QObject* ASource, const QString& ASourcePropName,
                                                 const QString& APresenterPropName, TBindingMode ABindMode,
                                                 std::unique_ptr<TConverterValue> AConverter)
{
    return FBindingList.AddBinding(ASource, ASourcePropName, APresenterPropName, ABindMode, std::move(AConverter));
}

void TMvpPresenter::Release()
{
    if (FDestroying)
        return;
    // This throws when there is no purgatory, and FReleased then stays false. Releasing twice is
    // harmless because the purgatory ignores an object it already holds.
    MvpFirst::ReleaseTo(Purgatory(), this);
    FReleased = true;
}

} // namespace Mvp

#include "moc_Mvp.Framework.cpp"
