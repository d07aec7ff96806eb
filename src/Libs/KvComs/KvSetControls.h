#pragma once
// Small editors of set values: the border-side selector (a button showing the sides drawn,
// with a pop-up of four side strips to switch them) and the check-box panel of a set.
// They report changes through their events and never write to components themselves.
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>
#include <functional>

class QFrame;
class QCheckBox;

// One side strip of the pop-up: a press switches it.
class TRectangleBorderShower : public QWidget {
    Q_OBJECT
public:
    explicit TRectangleBorderShower(QWidget* AParent = nullptr);
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    bool Hovered() const { return FHovered; }

signals:
    void Chosen(TRectangleBorderShower*);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    bool FHovered = false;
    bool FSelected = true;
};

// The pop-up's panel: a rectangle 12 inside its frame, its sides drawn as the strips say.
class TRectanglePanel : public QWidget {
    Q_OBJECT
public:
    explicit TRectanglePanel(QWidget* AParent = nullptr);
    // Left, right, top, bottom.
    const QList<TRectangleBorderShower*>& Items() const { return FItems; }

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    QList<TRectangleBorderShower*> FItems;
};

// The sides as bits: left 1, top 2, right 4, bottom 8.
class TRectangleBorderModeSelector : public QWidget {
    Q_OBJECT
public:
    explicit TRectangleBorderModeSelector(QWidget* AParent = nullptr);
    int Border() const;
    void SetBorder(int AValue);
    bool IsPopup() const;
    TRectanglePanel* Panel() const { return FPanel; }

signals:
    void Changed(TRectangleBorderModeSelector*);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    QFrame* FPopup = nullptr;
    TRectanglePanel* FPanel = nullptr;
};

// One check box per element of a set, below each other with 4 pixels between.
class TSetPropPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSetPropPanel(QWidget* AParent = nullptr);
    // The set's elements by their names (with the texts shown, the names when empty).
    void SetTypeInfo(const QMetaEnum& AEnum, const QStringList& ATexts = {});
    void SetElements(const QStringList& ANames, const QStringList& ATexts = {});
    // The checked elements' names joined by ",". Throws without check boxes.
    QString Value() const;
    // Checks exactly the named elements (a comma text: commas and blanks separate, double
    // quotes group). Throws without a type.
    void SetValue(const QString& AValue);
    QCheckBox* BoxOf(const QString& AName) const;

signals:
    void ValueChanged(TSetPropPanel*);

private:
    QList<QPair<QString, QCheckBox*>> FSetObjectList;
    bool FSetting = false;
};
