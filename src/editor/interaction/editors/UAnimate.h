#pragma once
// Page transitions between two widgets (push, slide, fade) and the picker of a
// component's link transition: a row of small tiles that play their transition while the
// pointer rests on them.
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "PCommon/Consts/UWireInteractiveTypes.h"

class QPropertyAnimation;

class TAniUtil {
public:
    // Moves from ACurrent to ATarget with the transition over ADurationMs (vertical ones
    // take half as long again unless the widgets are landscape, fades longer on large
    // widgets); with AIsWait the call returns when the last animation has ended.
    static void Play(TWireLinkAnimateType AAniType, QWidget* ACurrent, QWidget* ATarget, int ADurationMs, bool AIsWait);
    // Play with the duration of the type.
    static void PlayPageAni(TWireLinkAnimateType AAniType, QWidget* ACurrent, QWidget* ATarget);
    static int PageAniDuration(TWireLinkAnimateType AAniType);
    static TWireLinkAnimateType GetReverseAni(TWireLinkAnimateType AAni);
    // An animation of one property of the widget ("pos") or of its opacity effect
    // ("opacity"), a child of the widget that goes when it ends. Running ones of the same
    // property first jump to their end and go, so none is left half way.
    static QPropertyAnimation* AnimateFloat(QWidget* AControl, QObject* ATarget, const QByteArray& APropName,
                                            const QVariant& AStopValue, int ADurationMs, bool AIsWait);
    // The widget's opacity effect, made when missing.
    static class QGraphicsOpacityEffect* OpacityEffect(QWidget* AControl);
};

// A flow of widgets, wrapped to the width, with gaps between them.
class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* AParent, int AGap);
    ~TFlowLayout() override;
    void addItem(QLayoutItem* AItem) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem* itemAt(int AIndex) const override;
    QLayoutItem* takeAt(int AIndex) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override { return Place(QRect(0, 0, AWidth, 0), false); }
    void setGeometry(const QRect& ARect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int Place(const QRect& ARect, bool AApply) const;
    QList<QLayoutItem*> FItems;
    int FGap;
};

class TAniSelector;

class TAniSelectorItem : public QWidget {
    Q_OBJECT
public:
    explicit TAniSelectorItem(TAniSelector* ASelector);
    TWireLinkAnimateType AniType() const { return FAniType; }
    void SetAniType(TWireLinkAnimateType AValue);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    // The two miniature pages of the hover preview.
    QWidget* CurrentPage() const { return FCurrent; }
    QWidget* TargetPage() const { return FTarget; }
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void ApplyColours();
    TAniSelector* FSelector;
    TWireLinkAnimateType FAniType = TWireLinkAnimateType::AmNone;
    bool FSelected = false;
    QImage FIcon;
    QWidget* FCurrent;
    QWidget* FTarget;
};

class TAniSelector : public QWidget {
    Q_OBJECT
    friend class TAniSelectorItem;

public:
    explicit TAniSelector(QWidget* AParent = nullptr);
    TWireLinkAnimateType AniType() const { return FAniType; }
    // Selects the tile of that type; without such a tile the selection stays.
    void SetAniType(TWireLinkAnimateType AValue);
    // The offered transitions, bit n for value n; rebuilds the tiles (the iris never
    // gets one, "none" comes last).
    quint32 Data() const { return FData; }
    void SetData(quint32 AValue);
    const std::vector<TAniSelectorItem*>& Items() const { return FItems; }
    TAniSelectorItem* SelItem() const { return FSelItem; }

signals:
    // Only when the selection changes.
    void ItemSelectedChanged(TAniSelector* ASender, TAniSelectorItem* AItem);

public:
    static constexpr quint32 KAllTypes = 2047;

private:
    TWireLinkAnimateType FAniType = TWireLinkAnimateType::AmNone;
    quint32 FData = 0;
    std::vector<TAniSelectorItem*> FItems;
    TAniSelectorItem* FSelItem = nullptr;
    TFlowLayout* FLayout;
};

// The resource key of a transition's tile icon.
QString AniIconKey(TWireLinkAnimateType AAniType);
