#pragma once
// The design service client: every call the design panel makes (sign-in, the library
// list, one library, new sections and resources, the change notice, a component's picture
// and package uploads). Each call starts one request tied to its owner and returns at
// once; exactly one of the two closures runs later on the main thread, unless the owner
// went first. The service is a web API of its own with a bearer token of its own; the
// account's sign-in token never goes there.
#include "online/design/UDesignTypes.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TWireComponent;

class TDesignUtils {
public:
    // A component picture larger than this is refused before anything is sent.
    static constexpr qint64 KMaxComImageBytes = 5242880;

    // The address of a service path ("/v1/lib/libList") on the design host.
    static QString ServiceURL(const QString& APath);
    // Whether a secret (the account password) may travel to the address: over https, or
    // to this machine.
    static bool IsSecretSafeURL(const QString& AURL);

    // Form fields "email" and "password"; success gets "payload" (with "token"). The
    // password is sent only where IsSecretSafeURL allows; elsewhere the failure closure
    // gets msgDesignSystemInsecureService and nothing is sent.
    static void Sigin(QObject* AOwner, const QString& AEmail, const QString& APassword, TOnlineRequest ASuccess,
                      TRequestError AFailure);
    // Success gets the whole reply ("payload" is the array of libraries).
    static void RequestMyLibs(QObject* AOwner, const QString& AToken, TOnlineRequest ASuccess, TRequestError AFailure);
    // The library, read and written to its cache file on the request's thread: a library
    // of megabytes never holds up the window. AProgress gets how far the reading has come,
    // in percent, on the main thread while the owner lives.
    static void RequestLibInfoByID(QObject* AOwner, const QString& AToken, const QString& ALibID,
                                   std::function<void(std::unique_ptr<TLibData> ALib)> ASuccess, TRequestError AFailure,
                                   std::function<void(int APercent)> AProgress = {});
    // Success gets the new section; a change notice follows.
    static void ResponseNewSection(QObject* AOwner, const QString& AToken, const TSectionRec& ASection,
                                   TOnlineRequest ASuccess, TRequestError AFailure);
    // Success gets the stored resource; a change notice follows.
    static void ResponseRes(QObject* AOwner, const QString& AToken, const TResponseResDataRec& ARes,
                            TOnlineRequest ASuccess, TRequestError AFailure);
    // Fire and forget: nothing is reported.
    static void NotifyLibUpdated(QObject* AOwner, const QString& AToken, const QString& ALibID);
    // The component's picture; success gets the reply's payload completed with
    // "dimensions", "extension", "fileName", "name" and "size". The temporary picture is
    // deleted after every outcome. Without a component nothing runs.
    static void UploadComImage(QObject* AOwner, const QString& AToken, TWireComponent* ACom, TOnlineRequest ASuccess,
                               TRequestError AFailure);
    // The picture, then the package of the component's group selection; success gets the
    // body of a new component resource.
    static void UploadComSource(QObject* AOwner, const QString& AToken, TWireComponent* ACom, TOnlineRequest ASuccess,
                                TRequestError AFailure);

    // The bearer token kept in the options, enciphered as the program keeps other
    // secrets; empty when none or unreadable. Setting empty forgets it.
    static QString StoredToken();
    static void StoreToken(const QString& AToken);

    // The display text of a kind ("Logo" ...).
    static QString EntityTypeText(TEntityType AType);
};
