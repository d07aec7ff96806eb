#pragma once
// Catches every address handed to the desktop for the schemes a reply might carry, so that
// a test sees what would have been opened and what never was.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

class SchemeRecorder : public QObject {
    Q_OBJECT
public:
    SchemeRecorder()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~SchemeRecorder() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> Urls;
public Q_SLOTS:
    void Open(const QUrl& AUrl) { Urls.append(AUrl); }

private:
    static constexpr const char* kSchemes[] = {"http", "https", "javascript", "file", "ftp", "data"};
};

} // namespace testsupport
