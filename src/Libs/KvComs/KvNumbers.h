#pragma once
// Edit boxes for numbers used by property editors: a plain edit and an edit with a
// drop-down list of values. The number rules (kind, bounds, default, empty input,
// correction in place) live in TNumberModel; a value is committed on Enter, on leaving
// the box (optionally) and, for the combo edit, when its list closes.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <functional>

class QKeyEvent;

enum class TNumberKind { Integer, Float };

class TNumberModel : public QObject {
    Q_OBJECT
public:
    TNumberKind NumberType = TNumberKind::Integer;
    int MinValue = 0;
    int MaxValue = 0;
    int DefaultValue = 0;
    bool IsAllowEmpty = false;
    bool IsAutoCorrect = true;
signals:
    // After every verification: whether the text was accepted as typed.
    void Verified(TNumberModel* AModel, bool AValid);

public:
    // Verifies a text: FText becomes the corrected text; returns whether it was valid.
    bool Verify(const QString& AText);
    QString Text() const { return FText; }
    QString OldText() const { return FOldText; }
    void SetOldText(const QString& AValue) { FOldText = AValue; }
    int Value() const;
    float FloatValue() const;
    // The number of a text in the model's kind, or nothing.
    bool ParseNumber(const QString& AText, double& AValue) const;
    QString NumberText(double AValue) const;

private:
    QString FText;
    QString FOldText;
};

// What both edits share: allowed characters, commit and the focus rules. The edit
// supplies the text it shows and raises its change event.
class TNumberEditCore {
public:
    explicit TNumberEditCore(bool AIsCombo) : FIsCombo(AIsCombo) {}
    virtual ~TNumberEditCore() = default;
    TNumberModel Model;
    bool IsAcceptExit = true;
    QString AllowedChars() const { return FAllowedChars; }
    TNumberKind NumberType() const { return Model.NumberType; }
    void SetNumberType(TNumberKind AKind);
    int Value() const { return Model.Value(); }
    float FloatValue() const { return Model.FloatValue(); }
    // The validation of a text about to become the box's: the text the box keeps.
    QString Validate(const QString& AText);
    // Verifies and shows the text (corrected where the rules say so).
    void SetText(const QString& AValue);
    // Commits what the box shows now, as Enter does.
    void Commit() { PutText(ShownText(), true); }
    QString CommittedText() const { return FCommitted; }

protected:
    virtual QString ShownText() const = 0;
    virtual void ShowText(const QString& AText) = 0;
    virtual void RaiseChange() = 0;
    void PutText(const QString& AText, bool ARaiseChange);
    bool RefusedKey(const QKeyEvent* AEvent) const;
    void FocusGained();
    void FocusLost();

    QString FAllowedChars = QStringLiteral("-0123456789");
    bool FChangeParked = false;
    bool FIsCombo;
    QString FCommitted;
};

class TNumberEdit : public QLineEdit, public TNumberEditCore {
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget* AParent = nullptr);
    using TNumberEditCore::SetText;

Q_SIGNALS:
    void Change(QObject* ASender);

protected:
    QString ShownText() const override { return text(); }
    void ShowText(const QString& AText) override { setText(AText); }
    void RaiseChange() override { Q_EMIT Change(this); }
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
};

class TNumberComboEdit : public QComboBox, public TNumberEditCore {
    Q_OBJECT
public:
    explicit TNumberComboEdit(QWidget* AParent = nullptr);
    using TNumberEditCore::SetText;
    void hidePopup() override;

Q_SIGNALS:
    void Change(QObject* ASender);

protected:
    QString ShownText() const override;
    void ShowText(const QString& AText) override;
    void RaiseChange() override { Q_EMIT Change(this); }
    void wheelEvent(QWheelEvent* AEvent) override;
    // The box holds the keyboard focus for its edit (the edit's focus proxy) and hands keys
    // and focus changes on to it directly: they are the box's to take.
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    // Keys sent to the edit itself.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Takes a key as the box's rules say: false when it is left to the edit.
    bool TakeKey(QKeyEvent* AEvent);
};
