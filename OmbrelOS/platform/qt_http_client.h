#pragma once
#include "platform/http.h"

// The real client: a fresh QNetworkAccessManager per job, with no disk
// cache and no cookies kept or sent, redirects never followed (a 3xx comes
// back as the answer, so a request that carries a key is never replayed
// elsewhere), TLS verified as Qt does by default with no way to switch it
// off, an idle and an overall time-out, and a bound on the reply's size that
// also bounds what the reply holds while it arrives (HTTP/1.1 only, since
// over HTTP/2 Qt takes in a body however fast the peer sends it).
class QtHttpClient final : public HttpClient {
public:
    void send(const HttpRequest &request, const CancelToken &cancel, Done done) override;
};
