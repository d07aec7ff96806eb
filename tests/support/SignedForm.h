#pragma once
// A form body signed as the client signs its requests, for tests that talk to the
// stand-in over a socket of their own.
#include "Tavren/Tavren.HttpUtils.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline std::string SignedForm(const std::vector<std::pair<QString, QString>>& fields)
{
    TParamHeaders list;
    for (const auto& [k, v] : fields)
        list.Add(k, v);
    TSignature signature;
    list.Add(THttpRequestSetting::Instance().SignatureNonceStr(), signature.BuildRandcode());
    list.Add(THttpRequestSetting::Instance().SignatureKey(), signature.SignatureURI(list));
    std::string body;
    for (int i = 0; i < list.Count(); ++i) {
        if (i)
            body += '&';
        body += THttpService::URLEncode(list.GetPairs(i).Header).toStdString() + '='
            + THttpService::URLEncode(list.GetPairs(i).Value).toStdString();
    }
    return body;
}

} // namespace testsupport
