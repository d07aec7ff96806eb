#pragma once
// Presenters and views the framework tests drive, on real widgets.
#include "Tavren/Framework/Mvp.Framework.h"
#include "Tavren/Framework/Mvp.Framework_new.h"
#include "Tavren/Framework/View.Frame.h"
#include "Tavren/Framework/__mvp.framework.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

// A first-generation view: a widget with a caption label and a button.
class TCardView : public QWidget, public MvpFirst::IMVPView {
    Q_OBJECT
    Q_PROPERTY(QLabel* Caption READ GetCaption)
public:
    explicit TCardView(QWidget* AParent = nullptr) : QWidget(AParent), FCaption(new QLabel(this)), FButton(new QPushButton(this)) {}
    void SetPresenter(MvpFirst::IMVPPresenter* APresenter) override { Presenter = APresenter; }
    QLabel* GetCaption() const { return FCaption; }
    QPushButton* Button() const { return FButton; }
    MvpFirst::IMVPPresenter* Presenter = nullptr;

private:
    QLabel* FCaption;
    QPushButton* FButton;
};

class TCardPresenter : public MvpFirst::TMVPPresenter {
    Q_OBJECT
    Q_PROPERTY(QString Title READ GetTitle)
    Q_PROPERTY(int Count READ GetCount)
public:
    using MvpFirst::TMVPPresenter::TMVPPresenter;
    QString GetTitle() const { return Title; }
    int GetCount() const { return Count; }
    QString Title = QStringLiteral("first");
    int Count = 0;
    int ViewsCreated = 0;

protected:
    QWidget* CreateViewInstance(QWidget* AParent) override { return new TCardView(AParent); }
    void DoViewCreated() override { ++ViewsCreated; }
};

// A presenter of the newest generation with a text that it stores in upper case, announcing
// the change itself, and a number.
class TFormPresenter : public MvpNew::TMvpPresenter {
    Q_OBJECT
    Q_PROPERTY(QString Name READ GetName WRITE SetName)
    Q_PROPERTY(int Size READ GetSize WRITE SetSize)
public:
    using MvpNew::TMvpPresenter::TMvpPresenter;
    QString GetName() const { return FName; }
    void SetName(const QString& AValue)
    {
        ++NameWrites;
        FName = AValue.toUpper();
        Bindings().PresenterPropertyChanged(QStringLiteral("Name"));
    }
    int GetSize() const { return FSize; }
    void SetSize(int AValue)
    {
        FSize = AValue;
        Bindings().PresenterPropertyChanged(QStringLiteral("Size"));
    }
    int NameWrites = 0;

private:
    QString FName;
    int FSize = 0;
};

// A button of the kit kind: it carries an action as a property.
class TActionButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QAction* Action READ GetAction WRITE SetAction)
public:
    explicit TActionButton(QWidget* AParent = nullptr) : QPushButton(AParent) {}
    QAction* GetAction() const { return FAction; }
    void SetAction(QAction* AAction) { FAction = AAction; }

private:
    QAction* FAction = nullptr;
};

// A frame view with a tool button "Save" nested in a panel, a kit button "Open" and a
// button "Other" without a matching action, which keeps the action it has.
class TToolsView : public Mvp::TFrameView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TToolsView(QWidget* AParent = nullptr) : Mvp::TFrameView(AParent)
    {
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel"));
        Save = new QToolButton(panel);
        Save->setObjectName(QStringLiteral("Save"));
        Open = new TActionButton(this);
        Open->setObjectName(QStringLiteral("Open"));
        Other = new QToolButton(this);
        Other->setObjectName(QStringLiteral("Other"));
        Kept = new QAction(this);
        Other->setDefaultAction(Kept);
    }
    void SetPresenter(Mvp::TMvpPresenter* APresenter) override
    {
        Presenter = APresenter;
        VisibleWhenPresented = isVisible();
    }
    void BeforeShowView() override { ++Shown; }
    QToolButton* Save;
    TActionButton* Open;
    QToolButton* Other;
    QAction* Kept;
    Mvp::TMvpPresenter* Presenter = nullptr;
    bool VisibleWhenPresented = true;
    int Shown = 0;
};

class TToolsPresenter : public Mvp::TMvpPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TToolsPresenter(QObject* AOwner = nullptr) : Mvp::TMvpPresenter(AOwner) {}
};

// Not a view: has no IMvpView.
class TPlainWidget : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPlainWidget(QWidget* AParent = nullptr) : QWidget(AParent) {}
};
