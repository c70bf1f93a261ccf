// The Location of a redirect from a peer, resolved against the address that was requested and checked
// as the signing clients check it: it is followed only within the origin of the request (scheme, host
// and port). Whatever the Location, a target that passes has that origin as the transport reads it
// and as Qt reads it.
#include "adapters/httpclient.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    static const char* const requested[] = {"https://127.0.0.1:7688/TGCtrlApi",
                                            "https://sign.example/api/v3/bid-sign/loginTasks",
                                            "http://127.0.0.1:7443/v1/oauth2/access_token?appId=a&secret=b"};
    const QString from = QString::fromLatin1(requested[input.ConsumeIntegralInRange<int>(0, 2)]);
    const std::string location = input.ConsumeRemainingBytesAsString();
    const QString target =
        resolveRedirect(from, QString::fromUtf8(location.data(), static_cast<qsizetype>(location.size())));
    if (!sameOrigin(from, target))
        return 0;
    const UrlOrigin origin = urlOrigin(target);
    const UrlOrigin expected = urlOrigin(from);
    require(origin.valid && origin.scheme == expected.scheme && origin.port == expected.port &&
            origin.host.compare(expected.host, Qt::CaseInsensitive) == 0);
    const QUrl url(target);
    require(url.host().compare(QUrl(from).host(), Qt::CaseInsensitive) == 0);
    require(url.scheme() == QUrl(from).scheme());
    return 0;
}
