#pragma once
// The pages the user left, for the page tree's back and forward buttons: two stacks of
// page IDs, each keeping the latest 50.
#include <QString>
#include <QStringList>

inline constexpr int MaxNavigationPages = 50;

class TPageNavigation {
public:
    void SetLastOpenPage(const QString& ALastOpenPageID) { Push(FPreviousPageList, ALastOpenPageID); }
    void SetNextOpenPage(const QString& ANextOpenPageID) { Push(FNextPageList, ANextOpenPageID); }
    // Pops the top ID; empty when there is none.
    QString GetPreviousPageID() { return Pop(FPreviousPageList); }
    QString GetNextPageID() { return Pop(FNextPageList); }
    // Removes the topmost occurrence, or every one with IsRemoveAll.
    void RemovePreviousPage(const QString& APageID, bool IsRemoveAll) { Remove(FPreviousPageList, APageID, IsRemoveAll); }
    void RemoveNextPage(const QString& APageID, bool IsRemoveAll) { Remove(FNextPageList, APageID, IsRemoveAll); }
    // A deleted page leaves both stacks.
    void RemovePage(const QString& APageID);

    bool CanNext() const { return !FNextPageList.isEmpty(); }
    bool CanPrevious() const { return !FPreviousPageList.isEmpty(); }
    const QStringList& NextPages() const { return FNextPageList; }
    const QStringList& PreviousPages() const { return FPreviousPageList; }

private:
    static void Push(QStringList& AList, const QString& AID);
    static QString Pop(QStringList& AList);
    static void Remove(QStringList& AList, const QString& AID, bool IsRemoveAll);

    QStringList FNextPageList;
    QStringList FPreviousPageList;
};
