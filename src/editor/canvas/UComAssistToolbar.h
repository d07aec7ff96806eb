#pragma once
// The small floating tool bar beside the one selected component that offers tools (a
// content panel, an image ...): a row of buttons, a drop-down of the component's items and
// a colour box, in one fixed order. The bar knows no kinds: the component says which tools
// it wants and carries them out (IAssistToolbarCom); the page worker forwards what only the
// window can do (preview, crop, slice).
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "Tavren/UWireTypes.h"

class QFrame;
class QLineEdit;
class QListWidget;
class TWireComponent;
class TWirePageWorker;

enum class TWireAssistControlType { actButton, actComboEdit, actColorBox };

struct TWireComAssistItem {
    TWireComAssistActionKind Kind;
    TWireAssistControlType ControlType;
    QString IconAssets;
    int Tooltip; // message id, -1 for none
};

// The tools in the order the bar shows them.
class TWireComAssistConfig {
public:
    static const QList<TWireComAssistItem>& Items();
};

enum class TChildLayout { Horizontal, Vertical };

// A row (or column) of controls with 2 pixels of padding, sized to what is visible.
class TCustomToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TCustomToolBar(QWidget* AParent = nullptr);
    void AddControl(QWidget* AControl);
    const QList<QWidget*>& ControlList() const { return FControlList; }
    TChildLayout ChildLayout() const { return FChildLayout; }
    void SetChildLayout(TChildLayout AValue);
    float ItemGap() const { return FItemGap; }
    void SetItemGap(float AValue);
    void MeasureSize();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    QList<QWidget*> FControlList;

private:
    TChildLayout FChildLayout = TChildLayout::Horizontal;
    float FItemGap = 0;
};

// A one-line box with a drop-down list of texts; choosing a line reports its index.
class TCustomEditComboBox : public QWidget {
    Q_OBJECT
public:
    explicit TCustomEditComboBox(QWidget* AParent = nullptr);
    QStringList Items() const { return FItems; }
    void SetItems(const QStringList& AValue);
    QString ItemText() const { return FItems.join(FDelimiter); }
    void SetItemText(const QString& AValue);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar AValue);
    int ItemIndex() const { return FItemIndex; }
    // Raises "Index out of bounds" beyond the items (after storing the index).
    void SetItemIndex(int AValue);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue) { FRowCount = AValue; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);
    bool CanEdit() const { return FCanEdit; }
    void SetCanEdit(bool AValue);
    QString GetText() const;
    bool IsPopup() const;
    QWidget* ArrowButton() const { return FBtn; }
    QListWidget* List() const { return FList; }
    QLineEdit* Edit() const { return FEdit; }

signals:
    void ItemIndexChanged(TCustomEditComboBox*);
    void TextEdited(TCustomEditComboBox*);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void TogglePopup();
    void ShowChosen();
    void ListClicked(int AIndex);
    void EditLeft();

    QLineEdit* FEdit = nullptr;
    QWidget* FBtn = nullptr;
    QFrame* FPopup = nullptr;
    QListWidget* FList = nullptr;
    QStringList FItems;
    int FItemIndex = -1;
    QChar FDelimiter = QLatin1Char(',');
    int FRowCount = 5;
    int FItemHeight = 24;
    QString FOldText;
    bool FCanEdit = false;
};

class TAssistToolbar : public TCustomToolBar {
    Q_OBJECT
public:
    TAssistToolbar(QWidget* AParent, TWirePageWorker* APageWorker);
    // Shows the tools the one selected component wants, or hides the bar.
    void Refresh();
    // Places the bar above the component (inside or below it without room).
    void UpdatePos();
    void HideSelf();
    void ShowSelf();
    bool CanShow() const { return FCanShow; }
    QWidget* ToolOf(TWireComAssistActionKind AKind) const;

signals:
    // After a tool reached the component (the page worker passes it on to the window).
    void ActionExecuted(TAssistToolbar*, TWireComponent*, TWireComAssistActionKind);

private:
    TWireComponent* SelectedCom() const;
    void PassValue(TWireComAssistActionKind AKind, const QVariant& AValue);

    TWirePageWorker* FPageWorker;
    bool FCanShow = false;
};
