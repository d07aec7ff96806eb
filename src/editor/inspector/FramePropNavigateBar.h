#pragma once
// The strip of three picture tabs beside the inspector that switches between the
// properties, the interactions and the page links of the selection. It only shows and
// reports the choice.
#include <QList>
#include <QWidget>
#include <functional>

#include "Tavren/UWireTypes.h"

class TPropNavTab : public QWidget {
    Q_OBJECT
public:
    TPropNavTab(TWireComPropPanelType AType, QWidget* AParent);
    TWireComPropPanelType Type() const { return FType; }
    bool IsSelected() const { return FSelected; }
    void SetSelected(bool AValue);
    std::function<void(TPropNavTab*)> OnClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    TWireComPropPanelType FType;
    bool FSelected = false;
};

class TFrame_PropIconNavigateBar : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_PropIconNavigateBar(QWidget* AOwner = nullptr);
    TWireComPropPanelType GetPropType() const;
    void SetPropType(TWireComPropPanelType AValue);
    void SetFillColor(TAlphaColor AValue);
    void SetSelColor(TAlphaColor AValue);
    void SetStrokeColor(TAlphaColor AValue);
    void SetBitmapSize(float AValue);
    TAlphaColor SelColor() const { return FSelColor; }
    TAlphaColor StrokeColor() const { return FStrokeColor; }
    float BitmapSize() const { return FBitmapSize; }
    TPropNavTab* Tab(TWireComPropPanelType AType) const;
    // The hints again (language change).
    void ResetTexts();
    std::function<void(QObject*)> OnItemClick;
    std::function<void(QObject*)> OnChanged;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    QList<TPropNavTab*> FTabs;
    TPropNavTab* FSelItem = nullptr;
    TAlphaColor FFillColor = 0xFFD9D9D9;
    TAlphaColor FSelColor = 0xFFE5E5E5;
    TAlphaColor FStrokeColor = 0xFF999999;
    float FBitmapSize = 16;
};
