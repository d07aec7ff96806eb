#pragma once
// A toolbar strip: its controls stand left to right; those that do not fit are hidden and
// offered in a drop-down list behind a small "more" button placed right after the last
// control that fits. Choosing a list entry works like using the control itself.
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class TKVSpeedButton;

using TCanAddPanelCallback = std::function<bool(QWidget*)>;

class TPanelListViewItem : public QWidget {
    Q_OBJECT
public:
    explicit TPanelListViewItem(QWidget* AParent = nullptr);
    QImage Bitmap() const { return FImage; }
    void SetBitmap(const QImage& AValue) { FImage = AValue; update(); }
    QString Text() const { return FText; }
    void SetText(const QString& AValue) { FText = AValue; update(); }
    double MeasureWidth() const;
    bool IsHovered() const { return FHovered; }
    void ClearHover() { FHovered = false; update(); }
    QPointer<QWidget> Control;

Q_SIGNALS:
    void Clicked(TPanelListViewItem* AItem);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    QImage FImage;
    QString FText;
    bool FHovered = false;
};

class TPanelListView : public QWidget {
    Q_OBJECT
public:
    explicit TPanelListView(QWidget* AParent = nullptr);
    TPanelListViewItem* CreateItem();
    void Clear();
    void ClearSelection();
    const QList<TPanelListViewItem*>& Items() const { return FItems; }
    float ItemHeight() const { return FItemHeight; }
    void SetItemHeight(float AValue) { FItemHeight = AValue; }
    QSizeF Measure() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QList<TPanelListViewItem*> FItems;
    float FItemHeight = 25;
};

class TKvPanel : public QWidget {
    Q_OBJECT
public:
    explicit TKvPanel(QWidget* AParent = nullptr);
    ~TKvPanel() override;

    QImage Bitmap() const;
    void SetBitmap(const QImage& AValue);
    // Takes the present children as the designed order (every one must stand left-aligned).
    void Loaded();
    void RefreshControlList(const TCanAddPanelCallback& ACallback);
    void RefreshControlList();

    TKVSpeedButton* MoreButton() const { return FSpeedButton; }
    QFrame* Popup() const { return FPopup; }
    TPanelListView* ListView() const { return FListView; }
    const QList<QWidget*>& PopupList() const { return FPopupList; }
    const QList<QWidget*>& ControlList() const { return FControlList; }
    void OpenList();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void childEvent(QChildEvent* AEvent) override;

private:
    void Arrange(bool AForce);
    void ItemClick(TPanelListViewItem* AItem);
    bool IsOwnPart(QObject* AChild) const;

    QList<QPointer<QWidget>> FOriginalList;
    QList<QWidget*> FControlList;
    TKVSpeedButton* FSpeedButton = nullptr;
    QList<QWidget*> FPopupList;
    QFrame* FPopup = nullptr;
    TPanelListView* FListView = nullptr;
    float FLastWidth = 0;
    bool FIsRefresh = false;
};
