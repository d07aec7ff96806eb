#pragma once
// The pages visited in one preview: a back stack and a forward stack of page IDs (last
// element = top), and the page that was current before the last change.
#include <QString>
#include <QStringList>
#include <optional>

enum class TNavigateType { stHome = 0, stBack = 1, stForward = 2, stPlayback = 3 };

class TPreviewHistory {
public:
    enum class TRefusal { None, NoPreviousStep, NoNextStep };
    struct TStep {
        // The page to show; none when nothing changes.
        std::optional<QString> Target;
        TRefusal Refusal = TRefusal::None;
    };

    // A skip from the current page to another (a link or a tree click): the current page
    // goes on the back stack unless it is its top already; the forward stack empties. A
    // skip to the current page changes neither stack.
    void Skip(const QString& ACurrent, const QString& ATarget);
    // A history step; AHome is the project's first page.
    TStep Navigate(TNavigateType AType, const QString& ACurrent, const QString& AHome);
    // The page that was current before the last page change.
    void SetLastOpen(const QString& AID) { FLastOpen = AID; }
    const QString& LastOpen() const { return FLastOpen; }
    const QStringList& BackStack() const { return FBack; }
    const QStringList& ForwardStack() const { return FForward; }

private:
    QStringList FBack, FForward;
    QString FLastOpen;
};
