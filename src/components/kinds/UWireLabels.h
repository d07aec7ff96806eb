#pragma once
// The one-line label: it sizes itself to its text unless auto size is off.
#include "components/model/UWireTextComponent.h"

class TWireLabel : public TWireTextComponent, public IAutoFitCom, public IAutoResetPositionCom {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // The rounded width of the text as last measured.
    float ActualWidth() const { return FActualWidth; }

protected:
    void DoMeasureText() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    float FActualWidth = 0;
};
