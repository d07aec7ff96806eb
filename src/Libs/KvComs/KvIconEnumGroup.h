#pragma once
// A row of picture buttons, one per value of an enumeration (one pressed) or of a set
// (any number pressed). A click by the user raises Changed.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class TIconEnumButton : public QWidget {
    Q_OBJECT
public:
    TIconEnumButton(int AIndex, QWidget* AParent);
    int Index() const { return FIndex; }
    bool IsDown() const { return FDown; }
    void SetDown(bool AValue);
    QImage Picture;
    QString Caption;
    int PictureSize = 16;

Q_SIGNALS:
    void Clicked(int AIndex);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    int FIndex;
    bool FDown = false;
};

class TIconEnumGroup : public QWidget {
    Q_OBJECT
public:
    explicit TIconEnumGroup(QWidget* AParent = nullptr);
    // One button per name; the pictures where given, the names' short forms otherwise.
    void SetItems(const QStringList& ANames, const QList<QImage>& APictures, bool AIsMulti);
    bool IsMulti() const { return FIsMulti; }
    int Count() const { return int(FButtons.size()); }
    TIconEnumButton* Button(int AIndex) const { return FButtons.value(AIndex); }
    // The pressed buttons' indexes (at most one without multi-select).
    QList<int> Selected() const;
    void SetSelected(const QList<int>& AIndexes);
    int ButtonSize = 20;
    int ButtonPictureSize = 16;
    int HorzGap = 0;

Q_SIGNALS:
    void Changed(QObject* ASender);

private:
    void ButtonClicked(int AIndex);
    QList<TIconEnumButton*> FButtons;
    bool FIsMulti = false;
};
