#pragma once
// A combo box of percentages (the zoom box): the user picks a step or types a number; the
// value is kept within the first and last step, and shown with a "%" after it.
#include <QComboBox>
#include <QStringList>
#include <functional>

class TPercentComboEdit : public QComboBox {
    Q_OBJECT
public:
    explicit TPercentComboEdit(QWidget* AParent = nullptr);

    // The typed or chosen number, within the bounds; 100 when the text holds none.
    int Value() const;
    // Shows the value (within the bounds) without raising a change.
    void SetValue(int AValue);
    QStringList Items() const;
    // The steps; the bounds become the first and last step's numbers (0 and 100 for none).
    void SetItems(const QStringList& AItems);
    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    // -1 leaves that side unbounded.
    void SetMinValue(int AValue) { FMinValue = AValue; }
    void SetMaxValue(int AValue) { FMaxValue = AValue; }
    bool AllowCauseChange() const { return FAllowCauseChange; }
    void SetAllowCauseChange(bool AValue) { FAllowCauseChange = AValue; }

signals:
    // A chosen or committed value.
    void ValueChosen(int AValue);

public:
    // Blanks at both ends go, so does everything after the first "%", and leading zeros;
    // a text without a digit becomes empty.
    static QString NormaliseText(const QString& AText);

protected:
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    int Clamp(int AValue) const;
    void ShowValue(int AValue);
    void RaiseChange();
    void SelectAllLater(int AMs);

    int FMinValue = -1;
    int FMaxValue = -1;
    int FValue = 100;
    bool FAllowCauseChange = true;
    bool FShowing = false;
};
