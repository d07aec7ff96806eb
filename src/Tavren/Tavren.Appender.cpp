/*
 * Guards an appender's name and format, and the list of appenders, each with a mutex of its own.
 * Searches by name call GetName while the list is locked, so the lock order is list first,
 * appender second; taking them the other way round could deadlock.
 */
#include "Tavren/Tavren.Appender.h"

#include <algorithm>

QString TAppender::GetName()
{
    QMutexLocker lock(&FLock);
    return FName;
}

void TAppender::SetName(const QString& name)
{
    QMutexLocker lock(&FLock);
    FName = name;
}

void TAppender::SetFormat(std::shared_ptr<ILoggingFormat> format)
{
    QMutexLocker lock(&FLock);
    FFormat = std::move(format);
}

std::shared_ptr<ILoggingFormat> TAppender::GetFormat()
{
    QMutexLocker lock(&FLock);
    return FFormat;
}

void TAppendersCollection::Add(std::shared_ptr<IAppender> appender)
{
    if (!appender)
        return;
    QMutexLocker lock(&FLock);
    // Compares pointers, not names: two appenders may share a name, and searches then find the
    // first.
    if (std::find(FList.begin(), FList.end(), appender) == FList.end())
        FList.push_back(std::move(appender));
}

void TAppendersCollection::Clear()
{
    std::vector<std::shared_ptr<IAppender>> released;
    {
        QMutexLocker lock(&FLock);
        released.swap(FList);
    }
    // Released outside the lock: a writer flushes on destruction.
}

void TAppendersCollection::Delete(const QString& name)
{
    // Declared before the locker and so destroyed after it: if this is the last reference, the
    // appender is destroyed with the list unlocked.
    std::shared_ptr<IAppender> released;
    QMutexLocker lock(&FLock);
    for (auto it = FList.begin(); it != FList.end(); ++it)
        if ((*it)->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            released = *it;
            FList.erase(it);
            break;
        }
}

std::shared_ptr<IAppender> TAppendersCollection::FindByName(const QString& name) const
{
    QMutexLocker lock(&FLock);
    for (const auto& a : FList)
        if (a->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

std::shared_ptr<IAppender> TAppendersCollection::GetAppender(int index) const
{
    QMutexLocker lock(&FLock);
    if (index < 0 || index >= int(FList.size()))
        return nullptr;
    return FList[size_t(index)];
}

void TAppendersCollection::SetAppender(int index, std::shared_ptr<IAppender> appender)
{
    QMutexLocker lock(&FLock);
    // A bad index or a null appender changes nothing. Add refuses null too, so the searches can
    // call each entry without a check.
    if (index >= 0 && index < int(FList.size()) && appender)
        FList[size_t(index)] = std::move(appender);
}

int TAppendersCollection::GetCount() const
{
    QMutexLocker lock(&FLock);
    return int(FList.size());
}

std::vector<std::shared_ptr<IAppender>> TAppendersCollection::Snapshot() const
{
    QMutexLocker lock(&FLock);
    return FList;
}
