#pragma once
// The presenter framework with view binding: a presenter may own several views, each a
// widget placed in its parent's layout and filling it. The presenter creates its views by
// class, shows and hides them together, ties actions to the view's controls by name (a
// control's style name is its objectName), keeps property bindings and can be released for
// destruction shortly afterwards.
#include "Tavren/Framework/Mvp.BindingList.h"
#include "Tavren/Framework/__mvp.framework.h"

#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace Mvp {

class TMvpPresenter;

// How a view is placed in its parent.
enum class TAlignLayout {
    None,   // left where it is, outside the parent's layout
    Client, // in the parent's layout, filling it
};

class IMvpView {
public:
    virtual ~IMvpView() = default;
    virtual QWidget* GetViewControl() = 0;
    virtual void SetViewParent(QWidget* AParent) = 0;
    virtual QWidget* GetViewParent() = 0;
    virtual void SetPresenter(TMvpPresenter* APresenter) = 0;
    virtual void SetAlignLayout(TAlignLayout AAlign) = 0;
    virtual void BeforeShowView() = 0;
    virtual void BeforeHideView() = 0;
    virtual void ShowView() = 0;
    virtual void HideView() = 0;
    virtual bool GetViewVisible() = 0;
};

// The purgatory of this framework (a second instance, apart from the first framework's).
MvpFirst::TPurgatory* Purgatory();

class TMvpPresenter : public QObject {
    Q_OBJECT
public:
    explicit TMvpPresenter(QObject* AOwner = nullptr);
    ~TMvpPresenter() override;

    void CreateBinding(QWidget* AParent) { DoCreateBinding(AParent); }
    // Creates a view of the class (a QWidget implementing IMvpView with an invokable
    // constructor) and attaches it to the parent.
    IMvpView* BindingView(const QMetaObject* AViewClass, QWidget* AParent);
    void Show() { DoShow(); }
    void Hide() { DoHide(); }
    // Actions whose objectName is the prefix followed by a control's objectName are tied to
    // that control in the views attached afterwards.
    void BindingAction(const QList<QAction*>& AActionList, const QString& AActionPrefix);
    TPropertyBinding* BindingProperty(QObject* ASource, const QString& ASourcePropName,
                                      const QString& APresenterPropName, TBindingMode ABindMode,
                                      std::unique_ptr<TConverterValue> AConverter = nullptr);
    TBindingList& Bindings() { return FBindingList; }
    void Release();
    bool Released() const { return FDestroying || FReleased; }

    int ViewCount() const { return int(FViewList.size()); }
    IMvpView* View(int AIndex) const;

    virtual bool CanExecuteKeyEvent(int AKey);

protected:
    virtual void DoShow();
    virtual void DoHide();
    virtual void AttachView(IMvpView* AView, QWidget* AParent);
    // Creates the view class registered for the presenter's class, if any.
    virtual void DoCreateBinding(QWidget* AParent);
    virtual void DoAlignView(IMvpView* AView);
    virtual void GoBack();

private:
    struct TViewEntry {
        IMvpView* View;
        QPointer<QWidget> Control;
    };
    void BindActions(QWidget* AControl);
    void ViewDestroyed(QObject* AControl);

    QList<TViewEntry> FViewList;
    TBindingList FBindingList;
    QList<QPointer<QAction>> FActionList;
    bool FHasActionList = false;
    QString FActionPrefix;
    bool FDestroying = false;
    bool FReleased = false;
};

} // namespace Mvp
