/*
 * Keeps page histories as lists whose end is the top of the stack and whose front is dropped once
 * the limit is passed.
 */
#include "PCommon/Pages/UWireProjectPageNavigation.h"

void TPageNavigation::Push(QStringList& AList, const QString& AID)
{
    AList.append(AID);
    if (AList.size() > MaxNavigationPages)
        AList.removeFirst();
}

QString TPageNavigation::Pop(QStringList& AList)
{
    return AList.isEmpty() ? QString() : AList.takeLast();
}

void TPageNavigation::Remove(QStringList& AList, const QString& AID, bool IsRemoveAll)
{
    // Runs from the top down, so removing an entry does not shift those still to be checked.
    for (qsizetype i = AList.size() - 1; i >= 0; --i) {
        if (AList[i] != AID)
            continue;
        AList.removeAt(i);
        if (!IsRemoveAll)
            return;
    }
}

void TPageNavigation::RemovePage(const QString& APageID)
{
    Remove(FPreviousPageList, APageID, true);
    Remove(FNextPageList, APageID, true);
}
